// SPDX-License-Identifier: MIT
#include "titles/titles_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/title_line.h"
#include "testing/titles_sources.h"

namespace corvane::titles {
namespace {

using test::ErrorOf;

constexpr const char* kHead = "\xEF\xBB\xBF; from here\n";

Album ThreeTracks() {
  Album album;
  album.source = "a.cue";
  album.title = "The Disc";
  album.artist = "The Band";
  album.tracks = {{1, "One", "", "track 1"},
                  {2, "", "Ann", "track 2"},
                  {3, "Three\tTabbed\r\nLine", "Bob", "track 3"}};
  return album;
}

Album ThreeTracksNumbered(int first, int second, int third) {
  Album album = ThreeTracks();
  album.tracks[0].number = first;
  album.tracks[1].number = second;
  album.tracks[2].number = third;
  return album;
}

TEST(TitlesWriterTest, FileHasTheMarkTheCommentTheDiscTitleAndNumberedTracks) {
  struct Case {
    const char* name;
    WriteOptions options;
    std::string body;
  };
  const Case cases[] = {
      {"defaults", {}, "The Disc\n1) One\n3) Three Tabbed  Line\n"},
      {"artist and title",
       {"%a - %t", {}, false, {}, false},
       "The Disc\n1) The Band - One\n3) Bob - Three Tabbed  Line\n"},
      {"every field",
       {"%n. %t (%A) 100%%", {}, false, {}, false},
       "The Disc\n1) 1. One (The Band) 100%\n3) 3. Three Tabbed  Line (The Band) 100%\n"},
      {"own disc title, continuing another disc",
       {"%t", " Other ", false, 13, false},
       "Other\n13) One\n15) Three Tabbed  Line\n"},
      {"no disc title", {"%t", {}, true, {}, false}, "1) One\n3) Three Tabbed  Line\n"},
      {"a format that leaves nothing",
       {"%a", {}, false, {}, false},
       "The Disc\n1) The Band\n3) Bob\n"},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    Notices notices;
    EXPECT_EQ(WriteTitlesFile(ThreeTracks(), one.options, "from here", notices), kHead + one.body);
    const int shifted = one.options.first_track.value_or(1) + 1;
    EXPECT_EQ(notices, Notices{"a.cue: track 2: no title; track " + std::to_string(shifted) +
                               " stays untitled"});
  }
}

TEST(TitlesWriterTest, TrackWhoseFormatLeavesNothingStaysUntitled) {
  Album album = ThreeTracks();
  album.artist.clear();
  WriteOptions artist;
  artist.format = "%a";
  Notices notices;
  EXPECT_EQ(WriteTitlesFile(album, artist, "from here", notices),
            std::string(kHead) + "The Disc\n3) Bob\n");
  EXPECT_EQ(notices, (Notices{"a.cue: track 1: no title; track 1 stays untitled",
                              "a.cue: track 2: no title; track 2 stays untitled"}));
}

TEST(TitlesWriterTest, BadTitlesAndNumbersAreNamedWithTheirEntry) {
  Album high = ThreeTracks();
  high.tracks[2].number = 256;
  Album twice = ThreeTracks();
  twice.tracks[2].number = 1;
  Album untitled = ThreeTracks();
  untitled.title.clear();
  for (SourceTrack& track : untitled.tracks) track.title.clear();
  Album long_title = ThreeTracks();
  long_title.tracks[0].title = std::string(252, 'x');  // "1) " makes the line 255 characters
  // A regression: the line limit counted bytes, so a Czech title of 252 letters was refused.
  long_title.tracks[2].title.clear();
  for (int i = 0; i < 252; ++i) long_title.tracks[2].title += "č";
  Album too_long = long_title;
  too_long.tracks[0].title += "y";
  Album too_long_plain = ThreeTracks();  // 200 characters, 400 in the deck's letters
  too_long_plain.tracks[1].title.clear();
  for (int i = 0; i < 200; ++i) too_long_plain.tracks[1].title += "ß";
  struct Case {
    const char* name;
    Album album;
    WriteOptions options;
    std::string error;
  };
  const Case cases[] = {
      {"above 255", high, {}, "a.cue: track 3: track 256 is above the deck's highest, 255"},
      {"above 255 after --first-track",
       ThreeTracks(),
       {"%t", {}, false, 254, false},
       "a.cue: track 3: track 256 is above the deck's highest, 255"},
      // `-n 255` on tracks 1 and 2147483647 wrote "-2147483395) b": the sum overflowed.
      {"the highest number an int holds, moved up",
       ThreeTracksNumbered(1, 2147483647, 3),
       {"%t", {}, false, 255, false},
       "a.cue: track 2: track 2147483901 is above the deck's highest, 255"},
      {"repeated", twice, {}, "a.cue: track 3: track 1 is given twice (also at track 1)"},
      {"no titles at all", untitled, {}, "a.cue: no titles in it"},
      {"a line of 256 characters",
       too_long,
       {},
       "a.cue: track 1: the title is longer than the 255 characters of a titles-file line (256 "
       "characters); --fit shortens it"},
      {"plain letters beyond 255",
       too_long_plain,
       {},
       "a.cue: track 2: the title is longer than the 255 characters of a titles-file line (203 "
       "characters); --fit shortens it"},
      {"lines of 255 characters", long_title, {}, "no error"},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    Notices notices;
    EXPECT_EQ(ErrorOf([&] { WriteTitlesFile(one.album, one.options, "x", notices); }), one.error);
  }
}

// `-n 1` on tracks 300 and 301 wrote "45) a" and "46) b": the lowest was taken as 256.
TEST(TitlesWriterTest, FirstTrackMovesTheSourcesRealLowestTrack) {
  struct Case {
    Album album;
    int first;
    std::string tracks;
  };
  const Case cases[] = {
      {ThreeTracksNumbered(300, 301, 302), 1, "1) One\n3) Three Tabbed  Line\n"},
      {ThreeTracksNumbered(2147483645, 2147483646, 2147483647), 253,
       "253) One\n255) Three Tabbed  Line\n"},
      {ThreeTracksNumbered(5, 3, 4), 1, "3) One\n2) Three Tabbed  Line\n"},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.tracks);
    WriteOptions options;
    options.first_track = one.first;
    options.no_disc_title = true;
    Notices notices;
    EXPECT_EQ(WriteTitlesFile(one.album, options, "from here", notices), kHead + one.tracks);
  }
}

TEST(TitlesWriterTest, DiscTitleThatCorvaneWouldReadAsATrackOrACommentIsRefused) {
  for (const char* disc : {"1. Symphonie", "12) Twelve", " ;-) smile", "$A. Hex"}) {
    SCOPED_TRACE(disc);
    Album album = ThreeTracks();
    album.title = disc;
    Notices notices;
    EXPECT_NE(ErrorOf([&] {
                WriteTitlesFile(album, {}, "x", notices);
              }).find("a.cue: the disc title: corvane would read"),
              std::string::npos);
  }
}

TEST(TitlesWriterTest, NumberedOrCommentAgreesWithTheProgramsOwnReading) {
  // corvane's parser is the oracle here: a disc title must not be a line it takes as numbered.
  // corvane parses a line as written, so letters that become digits or spaces count for nothing.
  for (const char* line :
       {"1) Intro",  "1. Intro",   "12)Intro", "1 ) Intro", "12 .  Song",   "007) Bond",
        "255) Last", "+5) x",      "$A) x",    "3)",        "1.",           "0) x",
        "256) x",    "-1) x",      "1000) x",  "A) x",      "1 2) x",       "(1) x",
        "1.2) x",    "10.) x",     "12.5) x",  "1.5 km",    "1)) x",        "Track 1.5",
        "Mr. Blue",  "12 Song",    "(live)",   ")x",        "Hello; world", ";comment",
        " ; x",      "1999. Hits", "$1G) x",   "１) Wide",  "\u00A02) x",   "1.ü) x",
        "ü.1) x"}) {
    SCOPED_TRACE(line);
    TitleLine parsed;
    const bool numbered_or_comment = !ParseTitleLine(line, parsed, true) || parsed.Track != 0;
    EXPECT_EQ(ReadAsNumberedOrComment(line), numbered_or_comment);
  }
}

TEST(TitlesWriterTest, TitlesBeyondTheDiscsCellsAreShortenedWithFitOrWarnedAbout) {
  Album album;
  album.source = "big.csv";
  // 50 titles of 6 cells each; without the bracket one takes 4.
  for (int i = 1; i <= 50; ++i) {
    album.tracks.push_back({i, "Song number " + std::to_string(i) + " of a long (Remastered 2011)",
                            "", "row " + std::to_string(i)});
  }
  Notices warned;
  const std::string plain = WriteTitlesFile(album, {}, "x", warned);
  EXPECT_NE(plain.find("50) Song number 50 of a long (Remastered 2011)\n"), std::string::npos);
  EXPECT_EQ(warned, Notices{"warning: the titles take 300 of the disc's 255 title cells (7 "
                            "characters each), so the deck will not store them all; --fit "
                            "shortens them"});
  WriteOptions fit;
  fit.fit = true;
  Notices changed;
  const std::string fitted = WriteTitlesFile(album, fit, "x", changed);
  // The longest (tracks 10 and up, one character longer) give way first, until 255 cells.
  EXPECT_NE(fitted.find("\n1) Song number 1 of a long (Remastered 2011)\n"), std::string::npos);
  EXPECT_NE(fitted.find("\n10) Song number 10 of a long\n"), std::string::npos);
  EXPECT_NE(fitted.find("\n33) Song number 33 of a long (Remastered 2011)\n"), std::string::npos);
  ASSERT_EQ(changed.size(), 23u);
  EXPECT_EQ(changed[0],
            "--fit: big.csv: row 10: \"Song number 10 of a long (Remastered 2011)\" becomes \"Song "
            "number 10 of a long\"");
}

// `--fit` took 5 s for a title of 80,000 characters and did not finish a megabyte in 120 s; and
// the notice quoted the whole megabyte.
TEST(TitlesWriterTest, MegabyteTitleIsShortenedToALineAndQuotedByItsStart) {
  Album album;
  album.source = "big.csv";
  std::string title;
  while (title.size() < 1000000) title += "Word (live) [x] ";
  album.tracks.push_back({1, title, "", "row 1"});
  WriteOptions fit;
  fit.fit = true;
  fit.no_disc_title = true;
  Notices notices;
  const std::string file = WriteTitlesFile(album, fit, "x", notices);
  const std::string line = file.substr(file.find("\n") + 1);
  EXPECT_LE(line.size(), 256u);  // with its line end
  EXPECT_EQ(line.rfind("1) Word Word Word ", 0), 0u) << line;
  ASSERT_EQ(notices.size(), 1u);
  // 62,500 times the 16 bytes, the last space trimmed.
  EXPECT_EQ(notices[0].rfind("--fit: big.csv: row 1: \"Word (live) [x] Word (live) [x] Word "
                             "(live) [x] Word (live) ...\" (999999 bytes) becomes \"Word Word ",
                             0),
            0u)
      << notices[0].substr(0, 200);
}

}  // namespace
}  // namespace corvane::titles
