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

std::string FileUrl(const std::string& path) {
  std::string url = "file://";
  for (const char c : path) url += c == ' ' ? std::string("%20") : std::string(1, c);
  return url;
}

// Regressions: a media player's file:// URLs were not resolved and kept their percent escapes
// ("%20Artist%20One%20-..."), so a tagged file was titled by the URL's name.
TEST(PlaylistSourceTest, FileUrlsAreTheirFilesAndOtherUrlsAreTitledByExtinfOrName) {
  TempFolder folder;
  test::MakeTaggedAudioFile(folder.Path("tagged file.flac"), {"From Tags", "Ann", "Album", "", 1});
  folder.Write("list.m3u", "#EXTM3U\n" + FileUrl(folder.Path("tagged file.flac")) + "\n" +
                               "file://localhost" + folder.Path("missing%20one.mp3") + "\n" +
                               "#EXTINF:-1,Radio One\nhttp://radio.invalid/live?x=1\n#EXTINF:-1\n" +
                               "HTTP://radio.invalid/streams/Night%20Jazz.mp3?id=2\n");
  Notices notices;
  const Album album = ReadSource({folder.Path("list.m3u")}, {}, notices);
  EXPECT_EQ(album.title, "Album");
  EXPECT_EQ(TrackLines(album), (std::vector<std::string>{"1 From Tags / Ann", "2 missing one / ",
                                                         "3 Radio One / ", "4 Night Jazz / "}));
  EXPECT_EQ(notices, (Notices{folder.Path("list.m3u") +
                                  ": line 3: cannot read the tags of file://localhost" +
                                  folder.Path("missing%20one.mp3") + "; titled by its file name",
                              folder.Path("list.m3u") + ": line 7: HTTP://radio.invalid/streams/" +
                                  "Night%20Jazz.mp3?id=2 is no file here; titled by its name"}));

  // A file the reader may not read (corvane-web's outside its music folder) is titled by name.
  SourceContext context;
  context.may_read = [](const std::string&) { return false; };
  notices.clear();
  const std::string text = "#EXTM3U\n" + FileUrl(folder.Path("tagged file.flac")) + "\n";
  EXPECT_EQ(TrackLines(ParsePlaylist(text, "p.m3u", context, notices)),
            (std::vector<std::string>{"1 tagged file / "}));
}

TEST(PlaylistSourceTest, XspfAndPlsPlaylistsGiveTheirTitles) {
  TempFolder folder;
  test::MakeTaggedAudioFile(folder.Path("tagged file.flac"), {"From Tags", "Bob", "Album", "", 1});
  folder.Write("list.xspf",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\">\n"
               "  <title>Mix &amp; Match</title><creator>Various</creator>\n  <trackList>\n"
               "    <track><location>" +
                   FileUrl(folder.Path("a b.mp3")) +
                   "</location><title>Ünë</title><creator>Ann</creator></track>\n"
                   "    <track><location>tagged%20file.flac</location></track>\n"
                   "    <track><title>Nowhere</title></track>\n"
                   "  </trackList>\n</playlist>\n");
  folder.Write("list.pls",
               "[playlist]\r\nFile2=http://radio.invalid/s\r\nTitle2=Second\r\n"
               "File1=tagged file.flac\r\nFile3=" +
                   FileUrl(folder.Path("c.mp3")) + "\r\nNumberOfEntries=3\r\nVersion=2\r\n");
  Notices notices;
  const Album xspf = ReadSource({folder.Path("list.xspf")}, {}, notices);
  EXPECT_EQ(xspf.title, "Mix & Match");
  EXPECT_EQ(xspf.artist, "Various");
  EXPECT_EQ(TrackLines(xspf), (std::vector<std::string>{"1 Ünë / Ann", "2 From Tags / Bob"}));
  EXPECT_EQ(xspf.tracks[1].entry, "line 6");
  const Album pls = ReadSource({folder.Path("list.pls")}, {}, notices);
  EXPECT_EQ(pls.title, "Album");
  EXPECT_EQ(TrackLines(pls),
            (std::vector<std::string>{"1 From Tags / Bob", "2 Second / ", "3 c / "}));
  EXPECT_EQ(notices, Notices{folder.Path("list.pls") + ": line 5: cannot read the tags of " +
                             FileUrl(folder.Path("c.mp3")) + "; titled by its file name"});
}

TEST(PlaylistSourceTest, BrokenXspfAndPlsAreNamedWithTheirLine) {
  Notices notices;
  EXPECT_EQ(test::ErrorOf(
                [&] { ParseXspf("<playlist>\n<trackList>\n</playlist>", "a.xspf", {}, notices); }),
            "a.xspf: line 3: not an XSPF playlist that can be read (mismatched tag)");
  EXPECT_EQ(test::ErrorOf([&] { ParseXspf("<html/>", "a.xspf", {}, notices); }),
            "a.xspf: not an XSPF playlist: no <playlist>");
  EXPECT_EQ(test::ErrorOf([&] { ParsePls("File1=a.mp3\n", "a.pls", {}, notices); }),
            "a.pls: not a PLS playlist: it has no [playlist] section");
}

}  // namespace
}  // namespace corvane::titles
