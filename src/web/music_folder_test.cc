// SPDX-License-Identifier: MIT
#include "web/music_folder.h"

#include <gtest/gtest.h>

#include "testing/temp_folder.h"

namespace corvane::web {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

TEST(MusicFolderTest, NoPathLeadsOutOfTheFolderLinksIncluded) {
  TempFolder folder;
  fs::create_directories(folder.path() / "Music" / "Album");
  fs::create_directories(folder.path() / "Music2");
  folder.Write("Music/Album/a.cue", "");
  folder.Write("secret.txt", "");
  fs::create_symlink(folder.path() / "secret.txt", folder.path() / "Music" / "out.txt");
  fs::create_symlink(folder.path() / "Music2", folder.path() / "Music" / "Elsewhere");
  fs::create_symlink(folder.path() / "Music" / "Album", folder.path() / "Music" / "Same");
  const MusicFolder music(folder.Path("Music"));
  ASSERT_TRUE(music.exists());
  const fs::path album = fs::canonical(folder.path() / "Music" / "Album");
  for (const auto& [relative, inside] : std::vector<std::pair<std::string, bool>>{
           {"", true},
           {"Album", true},
           {"Album/a.cue", true},
           {"Album/../Album/a.cue", true},
           {"Same/a.cue", true},
           {"..", false},
           {"../secret.txt", false},
           {"Album/../../Music2", false},
           {"out.txt", false},
           {"Elsewhere", false},
           {folder.Path("Music/Album"), false},  // absolute, even inside
           {"missing.cue", false},
           {std::string("Album\0/a.cue", 12), false}}) {
    EXPECT_EQ(music.Resolve(relative).has_value(), inside) << relative;
  }
  EXPECT_EQ(music.Resolve("Same/a.cue"), album / "a.cue");
  EXPECT_EQ(music.RelativeOf(album / "a.cue"), "Album/a.cue");
  EXPECT_TRUE(music.MayRead(folder.path() / "Music" / "Same" / "a.cue"));
  EXPECT_FALSE(music.MayRead(folder.path() / "Music" / "out.txt"));
  std::vector<std::string> names;
  for (const MusicFolder::Entry& entry : music.List(*music.Resolve("")))
    names.push_back(entry.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Album", "Same"}));
  EXPECT_FALSE(MusicFolder(folder.Path("none")).exists());
  EXPECT_FALSE(MusicFolder(folder.Path("none")).Resolve("").has_value());
}

TEST(MusicFolderTest, TheUsersMusicFolderIsTheUserDirsOne) {
  EXPECT_EQ(MusicDirOfUserDirs("# comment\nXDG_MUSIC_DIR=\"$HOME/Hudba\"\n", "/home/u"),
            "/home/u/Hudba");
  EXPECT_EQ(MusicDirOfUserDirs("XDG_MUSIC_DIR=\"/srv/music\"\n", "/home/u"), "/srv/music");
  EXPECT_EQ(MusicDirOfUserDirs("XDG_MUSIC_DIR=\"relative\"\nXDG_VIDEOS_DIR=\"/v\"\n", "/h"), "");
}

}  // namespace
}  // namespace corvane::web
