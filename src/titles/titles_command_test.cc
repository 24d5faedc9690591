// SPDX-License-Identifier: MIT
#include "titles/titles_command.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/fd_stream.h"
#include "testing/titles_sources.h"
#include "testing/unwritable_output.h"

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
      {{}, "missing source"},
      {{"--bogus", "a.cue"}, "unrecognized option '--bogus'"},
      {{"-x", "a.cue"}, "invalid option -- 'x'"},
      {{"a.cue", "-o"}, "option requires an argument -- 'o'"},
      {{"a.cue", "--out"}, "option '--out' requires an argument"},
      {{"--fi", "a.cue"}, "option '--fi' is ambiguous; possibilities: '--first-track' '--fit'"},
      {{"--fit=yes", "a.cue"}, "option '--fit' doesn't allow an argument"},
      {{"--first-track=0", "a.cue"},
       "invalid argument '0' for '--first-track': not a track number from 1 to 255"},
      {{"-n", "256", "a.cue"}, "invalid argument '256' for '-n': not a track number from 1 to 255"},
      {{"--disc=0", "a"}, "invalid argument '0' for '--disc': not a disc number from 1 to 255"},
      {{"--first", "3x", "a.cue"},
       "invalid argument '3x' for '--first': not a track number from 1 to 255"},
      {{"--form", "%t %q", "a.cue"},
       "invalid argument '%t %q' for '--form': it has %q; a format takes %t, %a, %n, %A and %%"},
      {{"-f", "%t%", "a.cue"}, "invalid argument '%t%' for '-f': it ends in a lone %"},
      {{"--disc-title", "X", "--no-disc-title", "a.cue"},
       "--disc-title and --no-disc-title exclude each other"},
      {{"--columns", "track,name", "a.csv"},
       "invalid argument 'track,name' for '--columns': a column is track, title, artist or -, "
       "not 'name'"},
  };
  for (const FailureCase& one : cases) {
    ExpectFailure(one, kTitlesUsageError,
                  "Usage: corvane-titles [OPTION]... SOURCE...\n"
                  "Try 'corvane-titles --help' for more information.\n");
  }
}

TEST(TitlesCommandTest, HelpAndVersionGoToStandardOutput) {
  const Outcome help = RunWith({"--help"});
  EXPECT_EQ(help.status, kTitlesDone);
  EXPECT_EQ(help.out.rfind("Usage: corvane-titles [OPTION]... SOURCE...\n", 0), 0u);
  EXPECT_NE(help.out.find("\n  -D, --no-disc-title  "), std::string::npos) << help.out;
  const Outcome version = RunWith({"-V"});
  EXPECT_EQ(version.out, "corvane-titles " CORVANE_VERSION
                         "\nCopyright (C) 2026 The Corvane developers\n"
                         "License MIT: <https://opensource.org/license/mit/>\n");
  EXPECT_EQ(version.err, "");
}

TEST(TitlesCommandTest, SourcesThatCannotBeReadFailNamingTheFile) {
  TempFolder folder;
  folder.Write("notes.txt", "x");
  folder.Write("a.cue", "TITLE \"x\"\n");
  // A 95 MB sheet took 2.9 GB: a source is read up to a bound.
  std::filesystem::create_symlink("/dev/zero", folder.Path("zero.cue"));
  ASSERT_EQ(mkfifo(folder.Path("fifo.flac").c_str(), 0600), 0);
  const FailureCase cases[] = {
      {{folder.Path("notes.txt")},
       folder.Path("notes.txt") + ": unsupported kind of file; corvane-titles reads CUE sheets, "
                                  "M3U and M3U8 playlists, XSPF playlists, PLS playlists, CSV "
                                  "files, folders and FLAC, MP3, Ogg Vorbis, Opus, M4A and WAV "
                                  "files"},
      {{folder.Path("gone.csv")},
       folder.Path("gone.csv") + ": cannot read: No such file or "
                                 "directory"},
      {{"--columns", "title", folder.Path("a.cue")},
       folder.Path("a.cue") + ": --columns names the columns of a CSV file, and this is none"},
      {{"--disc", "2", folder.Path("a.cue")},
       folder.Path("a.cue") + ": --disc takes one disc of a set of audio files, and this is none"},
      {{"x.flac", folder.Path("a.cue")},
       folder.Path("a.cue") + ": only audio files can be given together; a sheet, playlist, CSV "
                              "file or folder comes alone"},
      {{folder.Path("zero.cue")},
       folder.Path("zero.cue") + ": more than 4 MiB, far more than the titles of a disc take; "
                                 "is it a sheet, playlist or CSV file of titles?"},
      {{folder.Path("fifo.flac")},
       folder.Path("fifo.flac") + ": cannot read: it is no regular file"},
  };
  for (const FailureCase& one : cases) ExpectFailure(one, kTitlesFailed, "");
}

// A regression: files of several albums whose track tags clash failed ("track 2 is given
// twice"), and -n 1 kept the source's gaps.
TEST(TitlesCommandTest, RenumberNumbersTheTracksInTheOrderGivenOrFound) {
  TempFolder folder;
  test::MakeTaggedAudioFile(folder.Path("a.mp3"), {"A", "", "", "", 2});
  test::MakeTaggedAudioFile(folder.Path("b.flac"), {"B", "", "", "", 2});
  test::MakeTaggedAudioFile(folder.Path("c.mp3"), {"C", "", "", "", 1});
  folder.Write("gaps.csv", "1,One\n3,Three\n5,Five\n");
  const std::string head = "\xEF\xBB\xBF; Titles from ";
  const std::string made = ", made by corvane-titles " CORVANE_VERSION "\n";
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      {{"--renumber", folder.Path("")}, "1) A\n2) B\n3) C\n"},
      {{"--renumber", folder.Path("c.mp3"), folder.Path("a.mp3")}, "1) C\n2) A\n"},
      {{"--renumber", "-n", "7", folder.Path("gaps.csv")}, "7) One\n8) Three\n9) Five\n"},
      {{"-n", "7", folder.Path("gaps.csv")}, "7) One\n9) Three\n11) Five\n"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = RunWith(c.args);
    EXPECT_EQ(outcome.status, kTitlesDone) << outcome.err;
    EXPECT_EQ(outcome.out.substr(outcome.out.find('\n') + 1), c.out);
  }
  EXPECT_EQ(RunWith({folder.Path("")}).err, "corvane-titles: " + folder.Path("") +
                                                ": b.flac: track 2 is given twice (also at "
                                                "a.mp3)\n");
}

// A regression: "Album/" wrote "; Titles from , made by ...".
TEST(TitlesCommandTest, CommentNamesAFolderGivenWithATrailingSlash) {
  TempFolder folder;
  std::filesystem::create_directory(folder.Path("Album"));
  test::WriteSilentWav(folder.Path("Album/01 One.wav"));
  for (const std::string& given :
       {folder.Path("Album/"), folder.Path("Album//"), folder.Path("Album/.")}) {
    const Outcome outcome = RunWith({given});
    EXPECT_EQ(outcome.out,
              "\xEF\xBB\xBF; Titles from Album, made by corvane-titles " CORVANE_VERSION
              "\n1) One\n")
        << given;
  }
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

// `corvane-titles ok.csv > /dev/full` exited 1 with nothing on stderr, `>&-` the same.
TEST(TitlesCommandTest, StandardOutputThatCannotBeWrittenIsNamedWithItsCause) {
  TempFolder folder;
  folder.Write("ok.csv", "1,One\n");
  for (const corvane::test::UnwritableOutput& output : corvane::test::UnwritableOutputs()) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{folder.Path("ok.csv")}, std::vector<std::string>{"--help"}}) {
      SCOPED_TRACE(output.name + ", " + args.front());
      FdStream out(output.open(), true);
      std::ostringstream err;
      EXPECT_EQ(RunTitles(args, out, err), kTitlesFailed);
      EXPECT_EQ(err.str(), "corvane-titles: cannot write standard output: " + output.cause + "\n");
    }
  }
  // Named as a path, standard output is the same stream, not a file put in its place.
  const Outcome named = RunWith({folder.Path("ok.csv"), "-o", "/dev/stdout"});
  EXPECT_EQ(named.status, kTitlesDone);
  EXPECT_NE(named.out.find("\n1) One\n"), std::string::npos);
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
    std::string two = number < 10 ? "0" : "";  // appended: GCC 12 warns falsely of "" + string
    two += std::to_string(number);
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

std::string Csv(const std::string& header = "Track,Title") {
  std::string csv = header + "\n0,\"" + std::string(kDisc.title) + "\"\n";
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
  folder.Write("album-cs.csv", Csv("Číslo,Název"));
  AudioFolder(folder.Path("files"));

  std::map<int, std::string> on_deck;
  int number = 0;
  for (const AlbumTitle& track : kTracks) on_deck[++number] = track.on_deck;
  for (const char* source : {"album.cue", "album.m3u8", "album.csv", "album-cs.csv", "files"}) {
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
