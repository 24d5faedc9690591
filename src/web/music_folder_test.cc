// SPDX-License-Identifier: MIT
#include "web/music_folder.h"

#include <fcntl.h>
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
  fs::create_symlink("../secret.txt", folder.path() / "Music" / "up.txt");
  fs::create_symlink(folder.path() / "Music2", folder.path() / "Music" / "Elsewhere");
  fs::create_symlink("Album", folder.path() / "Music" / "Same");
  // An absolute link is not followed even where it points inside.
  fs::create_symlink(folder.path() / "Music" / "Album", folder.path() / "Music" / "Absolute");
  fs::create_symlink("/proc/self/cwd", folder.path() / "Music" / "magic");
  for (const MusicFolder::Resolution how :
       {MusicFolder::Resolution::kKernel, MusicFolder::Resolution::kWalk}) {
    const bool kernel = how == MusicFolder::Resolution::kKernel;
    const MusicFolder music(folder.Path("Music"), how);
    ASSERT_TRUE(music.exists());
    // Where the path opens, and as what below the folder; the walk follows no link at all.
    for (const auto& [relative, opens] : std::vector<std::pair<std::string, std::string>>{
             {"", ""},
             {"Album", "Album"},
             {"Album/a.cue", "Album/a.cue"},
             {"./Album//a.cue", "Album/a.cue"},
             {"Album/../Album/a.cue", kernel ? "Album/a.cue" : "-"},
             {"Same/a.cue", kernel ? "Album/a.cue" : "-"},
             {"Absolute/a.cue", "-"},
             {"..", "-"},
             {"../secret.txt", "-"},
             {"Album/../../Music2", "-"},
             {"out.txt", "-"},
             {"up.txt", "-"},
             {"Elsewhere", "-"},
             {"magic", "-"},
             {folder.Path("Music/Album"), "-"},  // absolute, even inside
             {"missing.cue", "-"},
             {std::string("Album\0/a.cue", 12), "-"}}) {
      const UniqueFd fd = music.Open(relative, O_PATH);
      EXPECT_EQ(fd ? music.RelativeOf(fd) : "-", opens) << relative << (kernel ? "" : " (walk)");
    }
    std::vector<std::string> names;
    for (const MusicFolder::Entry& entry : music.List("")) names.push_back(entry.name);
    EXPECT_EQ(names, kernel ? (std::vector<std::string>{"Album", "Same"})
                            : (std::vector<std::string>{"Album"}));
  }
  const MusicFolder music(folder.Path("Music"));
  EXPECT_EQ(music.RelativeOfPath(folder.path() / "Music" / "Album" / "x.flac"), "Album/x.flac");
  EXPECT_EQ(music.RelativeOfPath(folder.path() / "Music" / ".." / "secret.txt"), std::nullopt);
  EXPECT_FALSE(MusicFolder(folder.Path("none")).exists());
  EXPECT_FALSE(MusicFolder(folder.Path("none")).Open("", O_PATH));
}

TEST(MusicFolderTest, ASaveIsWholeStaysInsideAndReplacesOnlyWhenAsked) {
  TempFolder folder;
  fs::create_directories(folder.path() / "Music" / "Album");
  folder.Write("outside.txt", "kept\n");
  folder.Write("Music/Album/old.txt", "old\n");
  fs::permissions(folder.path() / "Music" / "Album" / "old.txt", fs::perms(0640));
  fs::create_symlink("old.txt", folder.path() / "Music" / "Album" / "inner.txt");
  fs::create_symlink(folder.path() / "outside.txt", folder.path() / "Music" / "Album" / "out.txt");
  fs::create_directories(folder.path() / "Music" / "Album" / "dir.txt");
  const MusicFolder music(folder.Path("Music"));
  struct Case {
    std::string path;
    bool replace;
    MusicFolder::Saved saved;
    std::string written;  ///< the path written, as Save gives it back
  };
  for (const Case& one :
       std::vector<Case>{{"Album/new.txt", false, MusicFolder::Saved::kDone, "Album/new.txt"},
                         {"Album/old.txt", false, MusicFolder::Saved::kExists, "Album/old.txt"},
                         {"Album/old.txt", true, MusicFolder::Saved::kDone, "Album/old.txt"},
                         {"Album/inner.txt", true, MusicFolder::Saved::kDone, "Album/old.txt"},
                         {"Album/out.txt", true, MusicFolder::Saved::kTaken, "Album/out.txt"},
                         {"Album/dir.txt", true, MusicFolder::Saved::kTaken, "Album/dir.txt"},
                         {"Missing/new.txt", true, MusicFolder::Saved::kTaken, "Missing/new.txt"},
                         {"../escape.txt", true, MusicFolder::Saved::kTaken, "../escape.txt"}}) {
    std::string path = one.path;
    std::string error;
    EXPECT_EQ(music.Save(path, "text\n", one.replace, error), one.saved) << one.path << error;
    EXPECT_EQ(path, one.written) << one.path;
  }
  EXPECT_EQ(TempFolder::Contents(folder.Path("outside.txt")), "kept\n");
  EXPECT_EQ(TempFolder::Contents(folder.Path("Music/Album/old.txt")), "text\n");
  EXPECT_EQ(fs::status(folder.path() / "Music" / "Album" / "old.txt").permissions(),
            fs::perms(0640));
  EXPECT_TRUE(fs::is_symlink(folder.path() / "Music" / "Album" / "inner.txt"));
  EXPECT_FALSE(fs::exists(folder.path() / "escape.txt"));
  // No temporary file is left behind.
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(folder.path() / "Music" / "Album")) {
    files += entry.path().filename().string().front() == '.';
  }
  EXPECT_EQ(files, 0u);
}

TEST(MusicFolderTest, TheUsersMusicFolderIsTheUserDirsOne) {
  EXPECT_EQ(MusicDirOfUserDirs("# comment\nXDG_MUSIC_DIR=\"$HOME/Hudba\"\n", "/home/u"),
            "/home/u/Hudba");
  EXPECT_EQ(MusicDirOfUserDirs("XDG_MUSIC_DIR=\"/srv/music\"\n", "/home/u"), "/srv/music");
  EXPECT_EQ(MusicDirOfUserDirs("XDG_MUSIC_DIR=\"relative\"\nXDG_VIDEOS_DIR=\"/v\"\n", "/h"), "");
}

}  // namespace
}  // namespace corvane::web
