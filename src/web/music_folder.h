// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::web {

/// The folder the page may import from, and nothing outside it: every path the page names is
/// taken relative to it, resolved with every symbolic link followed, and refused unless the
/// result lies inside the folder, so that neither "..", nor an absolute path, nor a link that
/// leads out reaches another file of the machine.
class MusicFolder {
 public:
  /// `root` need not exist; then nothing can be read from it.
  explicit MusicFolder(const std::string& root);

  bool exists() const { return !root_.empty(); }
  /// The folder as given, for the user's eyes.
  const std::string& shown() const { return shown_; }

  /// The real path of `relative`, a path below the folder with '/' between its names ("" is the
  /// folder itself), when it exists and lies inside the folder; nullopt otherwise.
  std::optional<std::filesystem::path> Resolve(std::string_view relative) const;
  /// Whether the file `path` (a real path or not, relative to the current directory) lies
  /// inside the folder once its links are followed. False for a file that does not exist.
  bool MayRead(const std::filesystem::path& path) const;
  /// `real`, a path Resolve gave, relative to the folder ("" for the folder itself).
  std::string RelativeOf(const std::filesystem::path& real) const;

  struct Entry {
    std::string name;
    bool folder = false;
  };
  /// The entries of the folder `real` (a path Resolve gave) that lie inside the music folder once
  /// resolved, hidden ones left out: the folders first, then the files, each in name order.
  std::vector<Entry> List(const std::filesystem::path& real) const;

 private:
  bool Inside(const std::filesystem::path& real) const;

  std::string shown_;
  std::filesystem::path root_;  ///< canonical; empty when the folder does not exist
};

/// The user's music folder: XDG_MUSIC_DIR of the user-dirs file in the config folder
/// ($XDG_CONFIG_HOME/user-dirs.dirs, else ~/.config/user-dirs.dirs), else ~/Music.
std::string DefaultMusicFolder();

/// The value of XDG_MUSIC_DIR in the text of a user-dirs file, with $HOME put in; empty when it
/// names none.
std::string MusicDirOfUserDirs(std::string_view text, const std::string& home);

}  // namespace corvane::web
