// SPDX-License-Identifier: MIT
#include "titles/audio_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testing/titles_sources.h"

namespace corvane::titles {
namespace {

using test::MakeAudioFile;
using test::MakeTaggedAudioFile;
using test::TempFolder;
using test::TrackLines;

TEST(AudioSourceTest, FolderOfEveryKindIsInTrackNumberOrderWithTheAlbumAsDiscTitle) {
  TempFolder folder;
  // The file names run against the track numbers, and files of other kinds sit beside them.
  MakeTaggedAudioFile(folder.Path("a.wav"), {"Pět", "Dvořák", "Symfonie", "", 5});
  MakeTaggedAudioFile(folder.Path("b.opus"), {"Four", "Ann", "Symfonie", "", 4});
  MakeTaggedAudioFile(folder.Path("c.ogg"), {"Three", "Ann", "Symfonie", "", 3});
  MakeTaggedAudioFile(folder.Path("d.MP3"), {"Two", "Ann", "Symfonie", "Orchestr", 2});
  MakeTaggedAudioFile(folder.Path("e.flac"), {"One", "Ann", "Symfonie", "", 1});
  folder.Write("cover.jpg", "not audio");
  folder.Write("album.cue", "TITLE \"x\"\n");

  Notices notices;
  const Album album = ReadAudioFolder(folder.Path(""), notices);
  EXPECT_EQ(album.title, "Symfonie");
  EXPECT_EQ(album.artist, "Orchestr");
  EXPECT_EQ(TrackLines(album),
            (std::vector<std::string>{"1 One / Ann", "2 Two / Ann", "3 Three / Ann", "4 Four / Ann",
                                      "5 Pět / Dvořák"}));
  EXPECT_EQ(album.tracks[1].entry, "d.MP3");
  EXPECT_TRUE(notices.empty());
}

TEST(AudioSourceTest, FilesWithoutNumbersOrTitlesGoInTheOrderGivenTitledByTheirNames) {
  TempFolder folder;
  MakeTaggedAudioFile(folder.Path("x.flac"), {"Tagged", "", "", "", 7});
  MakeAudioFile(folder.Path("Bare Song.mp3"));
  Notices notices;
  const Album album =
      ReadAudioFiles({folder.Path("x.flac"), folder.Path("Bare Song.mp3")}, "", notices);
  EXPECT_EQ(TrackLines(album), (std::vector<std::string>{"1 Tagged / ", "2 Bare Song / "}));
  EXPECT_EQ(album.tracks[0].entry, folder.Path("x.flac"));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("numbered in the order given"), std::string::npos);
}

// A regression: an untagged "01 - Hana Hegerová - Píseň o lásce.flac" became track 1 titled "01 -
// Hana Hegerová - Píseň o lásce", and files numbered only by their names went in the order given.
TEST(AudioSourceTest, FilesNamedAsRippersNameThemGiveTheirTrackNumbers) {
  TempFolder folder;
  MakeAudioFile(folder.Path("a 02. Druhá.mp3"));  // no leading number: the order given
  MakeAudioFile(folder.Path("03_Třetí.mp3"));
  MakeAudioFile(folder.Path("01 - Hana Hegerová - Píseň o lásce.flac"));
  MakeTaggedAudioFile(folder.Path("04 - Čtvrtá.ogg"), {"", "", "", "", 4});
  MakeTaggedAudioFile(folder.Path("99 Luftballons.ogg"), {"", "", "", "", 5});
  Notices notices;
  const Album named = ReadAudioFiles(
      {folder.Path("03_Třetí.mp3"), folder.Path("99 Luftballons.ogg"),
       folder.Path("01 - Hana Hegerová - Píseň o lásce.flac"), folder.Path("04 - Čtvrtá.ogg")},
      "", notices);
  EXPECT_EQ(TrackLines(named),
            (std::vector<std::string>{"1 Hana Hegerová - Píseň o lásce / ", "3 Třetí / ",
                                      "4 Čtvrtá / ", "5 99 Luftballons / "}));
  EXPECT_TRUE(notices.empty());
}

// Regressions: a folder went in plain string order ("10 Ten" before "2 Two"), and a title lost
// the leading number of its name even where that was not its track's ("1999" beside "99
// Luftballons" gave "Luftballons"); disc-track names ("1-01 Opening") failed with "track 1 is
// given twice".
TEST(AudioSourceTest, FolderGoesInNaturalOrderAndTitlesKeepTheirWords) {
  struct Case {
    std::vector<std::string> files;
    bool in_given_order;
    std::optional<int> disc;
    std::vector<std::string> tracks;
  };
  const Case cases[] = {
      {{"1 One", "2 Two", "10 Ten", "Bonus"},
       false,
       {},
       {"1 One / ", "2 Two / ", "3 10 Ten / ", "4 Bonus / "}},
      {{"1999", "99 Luftballons"}, false, {}, {"1 99 Luftballons / ", "2 1999 / "}},
      {{"1", "2", "10"}, false, {}, {"1 1 / ", "2 2 / ", "3 10 / "}},
      {{"Track1", "Track10", "Track2"}, false, {}, {"1 Track1 / ", "2 Track2 / ", "3 Track10 / "}},
      {{"1-01 Opening", "1-02 Middle", "2-01 Start", "2-02 End"},
       false,
       {},
       {"1 Opening / ", "2 Middle / ", "3 Start / ", "4 End / "}},
      {{"1-01 Opening", "1-02 Middle", "2-01 Start", "2-02 End"},
       false,
       2,
       {"1 Start / ", "2 End / "}},
      {{"1-01 Opening", "2-01 Start"}, true, {}, {"1 Opening / ", "2 Start / "}},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.files.front() + ", " + std::to_string(one.files.size()) + " files");
    TempFolder folder;
    for (const std::string& file : one.files) test::WriteSilentWav(folder.Path(file + ".wav"));
    Notices notices;
    AudioChoice choice;
    choice.in_given_order = one.in_given_order;
    choice.disc = one.disc;
    EXPECT_EQ(TrackLines(ReadAudioFolder(folder.Path("."), notices, choice)), one.tracks);
  }
}

TEST(AudioSourceTest, DiscsOfASetAreTheTagsOrTheNamesAndOneCanBeTaken) {
  TempFolder folder;
  MakeTaggedAudioFile(folder.Path("a.flac"), {"Second", "", "", "", 1});
  TagLib::FileRef file(folder.Path("a.flac").c_str());
  TagLib::PropertyMap properties = file.file()->properties();
  properties.replace("DISCNUMBER", TagLib::StringList(TagLib::String("2/2")));
  file.file()->setProperties(properties);
  ASSERT_TRUE(file.save());
  test::WriteSilentWav(folder.Path("1-01 First.wav"));
  Notices notices;
  EXPECT_EQ(TrackLines(ReadAudioFolder(folder.Path("."), notices, {false, {}, "--disc", {}})),
            (std::vector<std::string>{"1 First / ", "2 Second / "}));
  EXPECT_EQ(notices, Notices{folder.Path(".") + ": the files of 2 discs are numbered 1 to 2 disc " +
                             "by disc; --disc N takes only those of disc N"});
  EXPECT_EQ(test::ErrorOf([&] {
              ReadAudioFolder(folder.Path("."), notices, {false, 3, {}, {}});
            }),
            folder.Path(".") + ": no file of disc 3 (--disc)");
}

TEST(AudioSourceTest, InTheOrderGivenWhateverTheirNumbers) {
  TempFolder folder;
  MakeTaggedAudioFile(folder.Path("c.mp3"), {"C", "", "", "", 2});
  MakeTaggedAudioFile(folder.Path("a.mp3"), {"A", "", "", "", 5});
  MakeTaggedAudioFile(folder.Path("b.flac"), {"B", "", "", "", 2});
  Notices notices;
  EXPECT_EQ(TrackLines(ReadAudioFolder(folder.Path(""), notices, {true, {}, {}, {}})),
            (std::vector<std::string>{"1 A / ", "2 B / ", "3 C / "}));
  EXPECT_TRUE(notices.empty());
}

// A folder with a dangling link or a link loop failed as a whole ("cannot read the folder: No
// such file or directory") when that entry happened to be read last.
TEST(AudioSourceTest, BrokenLinksInAFolderAreSkippedWithANoticeWhereverTheyStand) {
  TempFolder folder;
  MakeTaggedAudioFile(folder.Path("m.flac"), {"Middle", "", "", "", 1});
  std::filesystem::create_symlink("gone.flac", folder.Path("a-dangling.flac"));
  std::filesystem::create_symlink("z-loop.mp3", folder.Path("z-loop.mp3"));
  Notices notices;
  const Album album = ReadAudioFolder(folder.Path("."), notices);
  EXPECT_EQ(TrackLines(album), (std::vector<std::string>{"1 Middle / "}));
  std::sort(notices.begin(), notices.end());
  EXPECT_EQ(notices,
            (Notices{folder.Path(".") +
                         ": a-dangling.flac: skipped, it cannot be read: No such file or directory",
                     folder.Path(".") +
                         ": z-loop.mp3: skipped, it cannot be read: Too many levels of symbolic "
                         "links"}));
}

// File names that are not UTF-8 went raw into a titles file declared UTF-8.
TEST(AudioSourceTest, FileNameThatIsNoUtf8GivesAUtf8Title) {
  TempFolder folder;
  test::WriteSilentWav(folder.Path("Caf\xE9 \xC4.wav"));
  Notices notices;
  const Album album = ReadAudioFiles({folder.Path("Caf\xE9 \xC4.wav")}, "", notices);
  EXPECT_EQ(TrackLines(album), (std::vector<std::string>{"1 Caf\uFFFD \uFFFD / "}));
}

TEST(AudioSourceTest, UnreadableFilesAndEmptyFoldersAreNamed) {
  TempFolder folder;
  folder.Write("broken.mp3", "no frames here");
  Notices notices;
  const auto message = [](const auto& read) { return test::ErrorOf(read); };
  EXPECT_EQ(message([&] { ReadAudioFiles({folder.Path("broken.mp3")}, "", notices); }),
            folder.Path("broken.mp3") + ": not an audio file whose tags can be read");
  EXPECT_EQ(message([&] { ReadAudioFiles({folder.Path("gone.flac")}, "", notices); }),
            folder.Path("gone.flac") + ": cannot read: No such file or directory");
  TempFolder empty;
  EXPECT_EQ(message([&] { ReadAudioFolder(empty.Path("."), notices); }),
            empty.Path(".") + ": no audio files in the folder");
}

}  // namespace
}  // namespace corvane::titles
