// SPDX-License-Identifier: MIT
#include "titles/titles_command.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "testing/titles_sources.h"

namespace corvane::titles {
namespace {

using test::TempFolder;

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

Outcome RunWith(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = RunTitles(args, out, err);
  return {status, out.str(), err.str()};
}

/// A command line that fails, and the message it gives.
struct FailureCase {
  std::vector<std::string> args;
  std::string message;
};

/// Runs `one`: nothing on stdout, exit `status`, and on stderr the message followed by `more`.
void ExpectFailure(const FailureCase& one, int status, const std::string& more) {
  SCOPED_TRACE(one.message);
  const Outcome outcome = RunWith(one.args);
  EXPECT_EQ(outcome.status, status);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err, "corvane-titles: " + one.message + "\n" + more);
}

TEST(TitlesCommandTest, UsageErrorsTellWhatIsWrongAndExitTwo) {
  const FailureCase cases[] = {
      {{}, "no source given"},
      {{"--bogus", "a.cue"}, "unknown option --bogus"},
      {{"-x", "a.cue"}, "unknown option -x"},
      {{"a.cue", "-o"}, "option -o needs a value"},
      {{"--first-track=0", "a.cue"}, "--first-track takes a track number from 1 to 255, not \"0\""},
      {{"-n", "256", "a.cue"}, "--first-track takes a track number from 1 to 255, not \"256\""},
      {{"-n", "3x", "a.cue"}, "--first-track takes a track number from 1 to 255, not \"3x\""},
      {{"--format", "%t %q", "a.cue"},
       "the format \"%t %q\" has %q; it takes %t, %a, %n, %A and %%"},
      {{"-f", "%t%", "a.cue"}, "the format \"%t%\" ends in a lone %"},
      {{"--disc-title", "X", "--no-disc-title", "a.cue"},
       "--disc-title and --no-disc-title exclude each other"},
  };
  for (const FailureCase& one : cases) {
    ExpectFailure(one, kTitlesUsageError,
                  "usage: corvane-titles [OPTION]... SOURCE...\n"
                  "Try 'corvane-titles --help' for more.\n");
  }
}

TEST(TitlesCommandTest, HelpAndVersionGoToStandardOutput) {
  const Outcome help = RunWith({"--help"});
  EXPECT_EQ(help.status, kTitlesDone);
  EXPECT_EQ(help.out.rfind("usage: corvane-titles [OPTION]... SOURCE...\n", 0), 0u);
  EXPECT_NE(help.out.find("--no-disc-title"), std::string::npos);
  const Outcome version = RunWith({"-V"});
  EXPECT_EQ(version.out, "corvane-titles " CORVANE_VERSION "\n");
  EXPECT_EQ(version.err, "");
}

TEST(TitlesCommandTest, SourcesThatCannotBeReadFailNamingTheFile) {
  TempFolder folder;
  folder.Write("notes.txt", "x");
  folder.Write("a.cue", "TITLE \"x\"\n");
  const FailureCase cases[] = {
      {{folder.Path("notes.txt")},
       folder.Path("notes.txt") + ": unsupported kind of file; corvane-titles reads CUE sheets, "
                                  "M3U and M3U8 playlists, CSV files, folders and FLAC, MP3, Ogg "
                                  "Vorbis, Opus, M4A and WAV files"},
      {{folder.Path("gone.csv")},
       folder.Path("gone.csv") + ": cannot read: No such file or "
                                 "directory"},
      {{"x.flac", folder.Path("a.cue")},
       folder.Path("a.cue") + ": only audio files can be given together; a sheet, playlist, CSV "
                              "file or folder comes alone"},
  };
  for (const FailureCase& one : cases) ExpectFailure(one, kTitlesFailed, "");
}

TEST(TitlesCommandTest, OutputFileIsWrittenWholeOrNotAtAll) {
  TempFolder folder;
  folder.Write("good.csv", "1,One\n");
  folder.Write("bad.csv", "1,One\n300,Too high\n");
  folder.Write("titles.txt", "old");

  const Outcome failed = RunWith({"-o", folder.Path("titles.txt"), folder.Path("bad.csv")});
  EXPECT_EQ(failed.status, kTitlesFailed);
  EXPECT_EQ(failed.err, "corvane-titles: " + folder.Path("bad.csv") +
                            ": row 2: track 300 is above the deck's highest, 255\n");
  EXPECT_EQ(TempFolder::Contents(folder.Path("titles.txt")), "old");
  EXPECT_EQ(folder.Entries(), 3);

  const Outcome written = RunWith({folder.Path("good.csv"), "--output", folder.Path("titles.txt")});
  EXPECT_EQ(written.status, kTitlesDone);
  EXPECT_EQ(written.out, "");
  EXPECT_EQ(TempFolder::Contents(folder.Path("titles.txt")),
            "\xEF\xBB\xBF; Titles from good.csv, made by corvane-titles " CORVANE_VERSION
            "\n1) One\n");

  const Outcome unwritable =
      RunWith({"-o", folder.Path("no/such/titles.txt"), folder.Path("good.csv")});
  EXPECT_EQ(unwritable.status, kTitlesFailed);
  EXPECT_EQ(unwritable.err, "corvane-titles: cannot write " + folder.Path("no/such/titles.txt") +
                                ": No such file or directory\n");
  EXPECT_EQ(folder.Entries(), 3);
}

/// The twelve titles of one album, and what a deck makes of each.
struct AlbumTitle {
  const char* title;
  const char* on_deck;
};
constexpr AlbumTitle kDisc = {"Písně z lesa", "Pisne z lesa"};
constexpr AlbumTitle kTracks[] = {
    {"Ráno", "Rano"},
    {"Žlutá řeka", "Zluta reka"},
    {"Kůň a pes", "Kun a pes"},
    {"Straße 12", "Strasse 12"},
    {"Noční vlak (live)", "Nocni vlak (live)"},
    {"Москва", "Moskva"},
    {"Čtvrtek", "Ctvrtek"},
    {"Déšť", "Dest"},
    {"Old Song", "Old Song"},
    {"Ďábel", "Dabel"},
    {"Łódź", "Lodz"},
    {"Finále", "Finale"},
};

std::string CueSheet() {
  std::string sheet = "\xEF\xBB\xBFPERFORMER \"Les\"\r\nTITLE \"" + std::string(kDisc.title) +
                      "\"\r\nFILE \"album.flac\" WAVE\r\n";
  int number = 0;
  for (const AlbumTitle& track : kTracks) {
    ++number;
    const std::string two = (number < 10 ? "0" : "") + std::to_string(number);
    sheet += "  TRACK " + two + " AUDIO\r\n    TITLE \"" + track.title + "\"\r\n    INDEX 01 " +
             two + ":00:00\r\n";
  }
  return sheet;
}

std::string Playlist() {
  std::string list = "#EXTM3U\n#PLAYLIST:" + std::string(kDisc.title) + "\n";
  int number = 0;
  for (const AlbumTitle& track : kTracks) {
    list += "#EXTINF:180," + std::string(track.title) + "\n" + std::to_string(++number) + ".flac\n";
  }
  return list;
}

std::string Csv() {
  std::string csv = "Track,Title\n0,\"" + std::string(kDisc.title) + "\"\n";
  int number = 0;
  for (const AlbumTitle& track : kTracks) {
    csv += std::to_string(++number) + ",\"" + track.title + "\"\n";
  }
  return csv;
}

/// Half the album in FLAC, half in MP3, the file names in another order than the tracks.
void AudioFolder(const std::string& folder) {
  std::filesystem::create_directory(folder);
  int number = 0;
  for (const AlbumTitle& track : kTracks) {
    ++number;
    const std::string name =
        std::string(1, static_cast<char>('z' - number)) + (number % 2 == 0 ? ".flac" : ".mp3");
    test::MakeTaggedAudioFile(folder + "/" + name, {track.title, "Les", kDisc.title, "", number});
  }
}

TEST(TitlesCommandTest, EverySourceOfOneAlbumGivesTheDeckTheSameTitles) {
  TempFolder folder;
  folder.Write("album.cue", CueSheet());
  folder.Write("album.m3u8", Playlist());
  folder.Write("album.csv", Csv());
  AudioFolder(folder.Path("files"));

  std::map<int, std::string> on_deck;
  int number = 0;
  for (const AlbumTitle& track : kTracks) on_deck[++number] = track.on_deck;
  for (const char* source : {"album.cue", "album.m3u8", "album.csv", "files"}) {
    SCOPED_TRACE(source);
    const std::string titles = folder.Path(std::string(source) + ".txt");
    const Outcome made = RunWith({folder.Path(source), "-o", titles});
    ASSERT_EQ(made.status, kTitlesDone);
    EXPECT_EQ(made.err, "");
    const SimRun run = corvane::test::SimulateDisc(TempFolder::Contents(titles), "");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.disc_title, kDisc.on_deck);
    EXPECT_EQ(run.track_titles, on_deck);
  }
}

}  // namespace
}  // namespace corvane::titles
