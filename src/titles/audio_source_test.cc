// SPDX-License-Identifier: MIT
#include "titles/audio_source.h"

#include <gtest/gtest.h>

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
  MakeAudioFile(folder.Path("02 Bare Song.mp3"));
  Notices notices;
  const Album album =
      ReadAudioFiles({folder.Path("x.flac"), folder.Path("02 Bare Song.mp3")}, "", notices);
  EXPECT_EQ(TrackLines(album), (std::vector<std::string>{"1 Tagged / ", "2 02 Bare Song / "}));
  EXPECT_EQ(album.tracks[0].entry, folder.Path("x.flac"));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("numbered in the order given"), std::string::npos);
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
