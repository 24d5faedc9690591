// SPDX-License-Identifier: MIT
#include "titles/playlist_source.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/titles_sources.h"
#include "titles/read_source.h"

namespace corvane::titles {
namespace {

using test::TempFolder;
using test::TrackLines;

TEST(PlaylistSourceTest, TitlesComeFromExtinfThenTagsThenFileNames) {
  TempFolder folder;
  std::filesystem::create_directory(folder.Path("sub"));
  test::MakeTaggedAudioFile(folder.Path("sub/tagged.flac"), {"From Tags", "Ann", "Album", "", 9});
  folder.Write("list.m3u8",
               "\xEF\xBB\xBF#EXTM3U\r\n#PLAYLIST:Mix Tape\r\n"
               "#EXTINF:123 tvg-name=\"a,b\",First, with a comma\r\nmissing.mp3\r\n"
               "\r\n# a comment\r\nsub\\tagged.flac\r\n"
               "sub\\03 Untagged.ogg\r\n"
               "#EXTINF:-1,Radio\r\nhttp://example.invalid/stream\r\n");
  Notices notices;
  const Album album = ReadSource({folder.Path("list.m3u8")}, {}, notices);
  EXPECT_EQ(album.title, "Mix Tape");
  EXPECT_EQ(TrackLines(album),
            (std::vector<std::string>{"1 First, with a comma / ", "2 From Tags / Ann",
                                      "3 Untagged / ", "4 Radio / "}));
  EXPECT_EQ(album.tracks[2].entry, "line 8");
  EXPECT_EQ(notices, Notices{folder.Path("list.m3u8") + ": line 8: cannot read the tags of " +
                             "sub\\03 Untagged.ogg; titled by its file name"});
}

// A regression: with -f '%a - %t', "#EXTINF:215,Karel Gott - Být stále mlád" put the file's artist
// tag before an EXTINF that names one itself: "Hana Hegerová - Karel Gott - Být stále mlád".
TEST(PlaylistSourceTest, ExtinfOfArtistAndTitleGivesBoth) {
  TempFolder folder;
  test::MakeTaggedAudioFile(folder.Path("a.mp3"), {"Tag title", "Hana Hegerová", "", "", 1});
  folder.Write("list.m3u8",
               "#EXTM3U\n#EXTINF:215,Karel Gott - Být stále mlád\na.mp3\n"
               "#EXTINF:100,Song Without Artist\na.mp3\n"
               "#EXTINF:100, - Dash First\na.mp3\n"
               "#EXTINF:100,Ann - Two - Parts\nmissing.mp3\n");
  Notices notices;
  const Album album = ReadSource({folder.Path("list.m3u8")}, {}, notices);
  EXPECT_EQ(TrackLines(album),
            (std::vector<std::string>{"1 Být stále mlád / Karel Gott",
                                      "2 Song Without Artist / Hana Hegerová",
                                      "3 - Dash First / Hana Hegerová", "4 Two - Parts / Ann"}));
}

// `mkfifo fifo.wav; printf '#EXTM3U\nfifo.wav\n' > p.m3u; corvane-titles p.m3u` waited for ever.
TEST(PlaylistSourceTest, EntryThatIsNoRegularFileIsTitledByItsNameWithoutWaiting) {
  TempFolder folder;
  ASSERT_EQ(mkfifo(folder.Path("fifo.wav").c_str(), 0600), 0);
  folder.Write("p.m3u", "#EXTM3U\nfifo.wav\n");
  Notices notices;
  const Album album = ReadSource({folder.Path("p.m3u")}, {}, notices);
  EXPECT_EQ(TrackLines(album), (std::vector<std::string>{"1 fifo / "}));
  EXPECT_EQ(notices,
            Notices{folder.Path("p.m3u") +
                    ": line 2: cannot read the tags of fifo.wav; titled by its file name"});
}

TEST(PlaylistSourceTest, DiscTitleIsTheAlbumTagWithoutADirective) {
  TempFolder folder;
  test::MakeTaggedAudioFile(folder.Path("a.mp3"), {"A", "Ann", "The Album", "Various", 1});
  folder.Write("list.m3u", folder.Path("a.mp3") + "\n");
  Notices notices;
  const Album album = ReadSource({folder.Path("list.m3u")}, {}, notices);
  EXPECT_EQ(album.title, "The Album");
  EXPECT_EQ(album.artist, "Various");
  EXPECT_EQ(TrackLines(album), (std::vector<std::string>{"1 A / Ann"}));
}

}  // namespace
}  // namespace corvane::titles
