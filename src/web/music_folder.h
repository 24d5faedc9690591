// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::web {

/// A descriptor that is closed when it goes.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd();
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

/// The folder the page may import from and save into, and nothing outside it. The folder is
/// opened once and held; every path the page names is taken relative to that descriptor and
/// opened beneath it in one step, so that neither "..", nor an absolute path, nor a link that
/// leads out (one that is put in place while a request is under way included) reaches another
/// file of the machine. Links that stay inside the folder are followed; a link to an absolute
/// path is not, even one that points inside.
class MusicFolder {
 public:
  /// How paths are opened beneath the folder: by the kernel in one step (openat2), falling back
  /// to the walk on a kernel without it; or always by a walk of the path's names, each opened
  /// without following a link, so that every link is refused.
  enum class Resolution { kKernel, kWalk };

  /// `root` need not exist; then nothing can be read from it.
  explicit MusicFolder(const std::string& root, Resolution resolution = Resolution::kKernel);

  bool exists() const { return static_cast<bool>(root_fd_); }
  /// The folder as given, for the user's eyes.
  const std::string& shown() const { return shown_; }
  /// The folder's real path, for messages and for the absolute paths a playlist names.
  const std::filesystem::path& real() const { return root_; }

  /// Opens `relative`, a path below the folder with '/' between its names ("" is the folder
  /// itself), with `flags` (O_RDONLY, O_PATH, O_DIRECTORY...; O_CLOEXEC and O_NOCTTY are
  /// added). An invalid descriptor, with errno set, when it does not exist or lies outside.
  UniqueFd Open(std::string_view relative, int flags) const;
  /// What `fd`, opened by Open, is: its path relative to the folder with the links inside
  /// followed ("" for the folder itself).
  std::string RelativeOf(const UniqueFd& fd) const;
  /// The path below the folder of the absolute path `path`, taken by its names, as a playlist
  /// entry names a file; nullopt for a path that is not under the folder's real path.
  std::optional<std::string> RelativeOfPath(const std::filesystem::path& path) const;

  struct Entry {
    std::string name;
    bool folder = false;
  };
  /// The entries of the folder `relative` that open inside the music folder, hidden ones left
  /// out: the folders first, then the files, each in name order. Empty when it is no folder.
  std::vector<Entry> List(std::string_view relative) const;

  /// How a save went.
  enum class Saved { kDone, kExists, kTaken, kFailed };
  /// Writes `text` as the file `relative` whole or not at all: to a hidden temporary file in its
  /// folder, renamed into place within that folder's descriptor. A file in place is replaced
  /// only when `replace` (keeping its permission bits); a link there is followed while it stays
  /// inside the folder and leads to a regular file. kExists when a file is in place and not to
  /// be replaced, kTaken when something else is there or the folder is missing, kFailed with
  /// `error` set when a write fails. `relative` becomes the path written.
  Saved Save(std::string& relative, std::string_view text, bool replace, std::string& error) const;

 private:
  std::string shown_;
  std::filesystem::path root_;  ///< canonical; empty when the folder does not exist
  UniqueFd root_fd_;
  Resolution resolution_;
};

/// The user's music folder: XDG_MUSIC_DIR of the user-dirs file in the config folder
/// ($XDG_CONFIG_HOME/user-dirs.dirs, else ~/.config/user-dirs.dirs), else ~/Music.
std::string DefaultMusicFolder();

/// The value of XDG_MUSIC_DIR in the text of a user-dirs file, with $HOME put in; empty when it
/// names none.
std::string MusicDirOfUserDirs(std::string_view text, const std::string& home);

}  // namespace corvane::web
