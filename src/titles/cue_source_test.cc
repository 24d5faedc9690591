// SPDX-License-Identifier: MIT
#include "titles/cue_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/titles_sources.h"
#include "titles/cue_limits.h"
#include "titles/read_source.h"

namespace corvane::titles {
namespace {

using test::ErrorOf;
using test::TempFolder;
using test::TrackLines;

TEST(CueSourceTest, AwkwardSheetGivesEveryTitleAndPerformer) {
  // CR LF line ends, REM lines, escaped quotes, a comma, an unquoted title, a track with only
  // INDEX lines, a track of its own performer, two FILEs.
  const std::string sheet =
      "REM GENRE Rock\r\nREM DATE 1999\r\nPERFORMER \"The Band\"\r\n"
      "TITLE \"Say \\\"Hi\\\", all\"\r\nFILE \"one.wav\" WAVE\r\n"
      "  TRACK 01 AUDIO\r\n    TITLE \"One, two\"\r\n    INDEX 01 00:00:00\r\n"
      "  TRACK 02 AUDIO\r\n    INDEX 00 01:00:00\r\n    INDEX 01 01:02:00\r\n"
      "FILE \"two.wav\" WAVE\r\n"
      "  TRACK 03 AUDIO\r\n    TITLE Bare\r\n    PERFORMER \"Guest\"\r\n"
      "    INDEX 01 00:00:00\r\n";
  Notices notices;
  const Album album = ParseCueSheet(sheet, "album.cue", notices);
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(album.source, "album.cue");
  EXPECT_EQ(album.title, "Say \"Hi\", all");
  EXPECT_EQ(album.artist, "The Band");
  EXPECT_EQ(TrackLines(album),
            (std::vector<std::string>{"1 One, two / ", "2  / ", "3 Bare / Guest"}));
  EXPECT_EQ(album.tracks[1].entry, "track 2");
}

TEST(CueSourceTest, SheetIsReadInItsOwnCharacterSet) {
  const std::string sheet_text =
      "PERFORMER \"Dvořák\"\nTITLE \"Příliš žluťoučký kůň\"\nFILE \"a.wav\" WAVE\n"
      "  TRACK 01 AUDIO\n    TITLE \"Úpěl ďábelské ódy\"\n    INDEX 01 00:00:00\n";
  // The same sheet in Windows-1250: "Příliš žluťoučký kůň", "Úpěl ďábelské ódy", "Dvořák".
  const std::string cp1250 =
      "PERFORMER \"Dvo\xF8\xE1k\"\nTITLE \"P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2\"\n"
      "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"\xDAp\xECl \xEF\xE1\x62\x65lsk\xE9 "
      "\xF3\x64y\"\n    INDEX 01 00:00:00\n";
  // A ripper's "Unicode" sheet: UTF-16, little end first, with its mark.
  std::string utf16 = "\xFF\xFE";
  for (const char16_t unit :
       u"PERFORMER \"Dvořák\"\r\nTITLE \"Příliš žluťoučký kůň\"\r\n"
       u"FILE \"a.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n"
       u"    TITLE \"Úpěl ďábelské ódy\"\r\n    INDEX 01 00:00:00\r\n") {
    utf16 += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
  }
  utf16.resize(utf16.size() - 2);  // the string's own end
  struct Case {
    const char* name;
    std::string bytes;
    bool notice;
  };
  const Case cases[] = {{"UTF-8", sheet_text, false},
                        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + sheet_text, false},
                        {"Windows-1250", cp1250, true},
                        {"UTF-16", utf16, false}};
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    TempFolder folder;
    folder.Write("a.cue", one.bytes);
    Notices notices;
    SourceContext context;
    context.charset_option = "--charset";
    const Album album = ReadSource({folder.Path("a.cue")}, context, notices);
    EXPECT_EQ(album.title, "Příliš žluťoučký kůň");
    EXPECT_EQ(TrackLines(album), (std::vector<std::string>{"1 Úpěl ďábelské ódy / "}));
    EXPECT_EQ(album.artist, "Dvořák");
    EXPECT_EQ(notices, one.notice ? Notices{folder.Path("a.cue") +
                                            ": read as Win1250; --charset names another"}
                                  : Notices{});
  }
}

// Regressions, as rippers and people write sheets: inner quotes lost the disc title or gave "no
// title"; a last line without its end gave "libcue: syntax error"; lower-case keywords gave "bad
// character"; TRACK 02 and 05 became tracks 1 and 2.
TEST(CueSourceTest, SheetsAsRippersWriteThemAreReadWithTheirOwnNumbers) {
  struct Case {
    const char* name;
    std::string sheet;
    std::string title;
    std::vector<std::string> tracks;
  };
  const Case cases[] = {
      {"inner quotes",
       "TITLE \"The \"Best\" Album\"\nFILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n"
       "    TITLE \"Say \"Hello\" Again\"\n    PERFORMER \"A \"B\" C\"\n    INDEX 01 00:00:00\n",
       "The \"Best\" Album",
       {"1 Say \"Hello\" Again / A \"B\" C"}},
      {"no last line end",
       "TITLE \"Disc\"\r\nFILE \"a.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
       "    TITLE \"Last\"",
       "Disc",
       {"1 Last / "}},
      {"lower-case keywords",
       "title \"Disc\"\nrem genre Rock\nfile \"a.wav\" wave\n  track 01 audio\n"
       "    title \"one\"\n    flags dcp\n    index 01 00:00:00\n",
       "Disc",
       {"1 one / "}},
      {"the sheet's numbers",
       "FILE \"a.wav\" WAVE\n  TRACK 02 AUDIO\n    TITLE Two\n    INDEX 01 00:00:00\n"
       "  TRACK 05 AUDIO\n    TITLE Five\n    INDEX 01 00:01:00\n",
       "",
       {"2 Two / ", "5 Five / "}},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    Notices notices;
    const Album album = ParseCueSheet(one.sheet, "a.cue", notices);
    EXPECT_EQ(album.title, one.title);
    EXPECT_EQ(TrackLines(album), one.tracks);
    EXPECT_TRUE(notices.empty());
  }
}

TEST(CueSourceTest, UnreadableSheetsAreNamedWithTheirLine) {
  Notices notices;
  EXPECT_EQ(ErrorOf([&] {
              ParseCueSheet("TITLE \"x\"\nFILE \"a\" WAVE\nGARBAGE here\n", "b.cue", notices);
            }),
            "b.cue: line 3: \"GARBAGE\" is no CUE sheet command");
  EXPECT_EQ(ErrorOf([&] { ParseCueSheet("", "e.cue", notices); }),
            "e.cue: not a CUE sheet that can be read (libcue: syntax error)");
  EXPECT_EQ(ErrorOf([&] { ReadSource({"/nonexistent/a.cue"}, {}, notices); }),
            "/nonexistent/a.cue: cannot read: No such file or directory");
}

std::string Track(int number, const std::string& title) {
  // Built by appending: GCC 12 warns falsely of "0" + std::to_string at -O3.
  std::string track = number < 10 ? "  TRACK 0" : "  TRACK ";
  track += std::to_string(number);
  track += " AUDIO\r    TITLE " + title + "\r    INDEX 01 00:00:00\r";
  return track;
}

// CR-only sheets gave "libcue: syntax error"; a 100,000-byte title was reported as 1022 bytes
// with no word of the cut, and a long unquoted one came back with bytes from beyond libcue's
// buffer; tracks beyond 99 were laid onto the 99th ("99) T199").
TEST(CueSourceTest, SheetIsReadWholeOrRefusedNeverMerged) {
  const std::string a(100000, 'a'), b(3000, 'b');
  std::string sheet = "TITLE \"" + a + "\"\rFILE \"x.wav\" WAVE\r" + Track(1, b);
  for (int number = 2; number <= 99; ++number) {
    std::string title = "T";
    title += std::to_string(number);
    sheet += Track(number, title);
  }
  Notices notices;
  const Album album = ParseCueSheet(sheet, "big.cue", notices);
  EXPECT_EQ(album.title, a.substr(0, kCueWordBytes));
  ASSERT_EQ(album.tracks.size(), 99u);
  EXPECT_EQ(album.tracks[0].title, b.substr(0, kCueWordBytes));
  EXPECT_EQ(album.tracks[98].title, "T99");
  EXPECT_EQ(notices,
            (Notices{"big.cue: line 1: a text of 100000 bytes is cut to its first 1022, as much as "
                     "libcue reads",
                     "big.cue: line 4: a text of 3000 bytes is cut to its first 1022, as much as "
                     "libcue reads"}));
  const std::string hundred = sheet + Track(100, "T100");
  EXPECT_EQ(ErrorOf([&] { ParseCueSheet(hundred, "big.cue", notices); }),
            "big.cue: line 300: a 100th TRACK; a CUE sheet holds at most 99 tracks, as a CD does");
}

}  // namespace
}  // namespace corvane::titles
