// SPDX-License-Identifier: MIT
#include "web/music_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace corvane::web {

namespace fs = std::filesystem;

namespace {

/// openat2's resolution beneath `root`: no step above it, no absolute link, no /proc link.
int OpenBeneathByKernel(int root, const std::string& relative, int flags) {
  open_how how{};
  how.flags = static_cast<uint64_t>(flags);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  for (int attempt = 0; attempt < 8; ++attempt) {
    const long fd = syscall(SYS_openat2, root, relative.c_str(), &how, sizeof how);
    // EAGAIN: a rename elsewhere on the file system raced the resolution; it is safe to retry.
    if (fd >= 0 || (errno != EAGAIN && errno != EINTR)) return static_cast<int>(fd);
  }
  return -1;
}

/// The walk for kernels without openat2: each name opened from the one before without
/// following a link, so that a link anywhere on the path is refused.
int OpenBeneathByWalk(int root, const std::string& relative, int flags) {
  std::vector<std::string> names;
  std::istringstream parts(relative);
  for (std::string name; std::getline(parts, name, '/');) {
    if (name == "..") {
      errno = EXDEV;
      return -1;
    }
    if (!name.empty() && name != ".") names.push_back(name);
  }
  if (names.empty()) return openat(root, ".", flags);
  UniqueFd folder;
  int at = root;
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    UniqueFd next(openat(at, names[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next) {
      if (errno == ENOTDIR) errno = ELOOP;  // a link to a folder, or no folder at all
      return -1;
    }
    folder = std::move(next);
    at = folder.get();
  }
  const int fd = openat(at, names.back().c_str(), flags | O_NOFOLLOW);
  if (fd >= 0 && (flags & O_PATH)) {
    struct stat info {};
    if (fstat(fd, &info) != 0 || S_ISLNK(info.st_mode)) {
      ::close(fd);
      errno = ELOOP;
      return -1;
    }
  }
  return fd;
}

bool KernelResolves() {
  static const bool resolves = [] {
    open_how how{};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH;
    const long fd = syscall(SYS_openat2, AT_FDCWD, ".", &how, sizeof how);
    if (fd >= 0) ::close(static_cast<int>(fd));
    return fd >= 0 || errno != ENOSYS;
  }();
  return resolves;
}

std::string HiddenTempName(const std::string& name) {
  unsigned char bytes[6] = {};
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    std::memset(bytes, 0, sizeof bytes);
  }
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string temp = "." + name + ".";
  for (unsigned char b : bytes) temp += kLetters[b % 36];
  return temp;
}

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

MusicFolder::MusicFolder(const std::string& root, Resolution resolution)
    : shown_(root), resolution_(resolution) {
  std::error_code error;
  const fs::path real = fs::canonical(root, error);
  if (error) return;
  UniqueFd fd(open(real.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!fd) return;
  root_ = real;
  root_fd_ = std::move(fd);
}

UniqueFd MusicFolder::Open(std::string_view relative, int flags) const {
  if (!root_fd_ || relative.find('\0') != std::string_view::npos ||
      (!relative.empty() && relative.front() == '/')) {
    errno = ENOENT;
    return UniqueFd();
  }
  const std::string path(relative.empty() ? "." : relative);
  // openat2 takes nothing but these beside O_PATH.
  flags |= (flags & O_PATH) ? O_CLOEXEC : O_CLOEXEC | O_NOCTTY;
  if (resolution_ == Resolution::kKernel && KernelResolves()) {
    return UniqueFd(OpenBeneathByKernel(root_fd_.get(), path, flags));
  }
  return UniqueFd(OpenBeneathByWalk(root_fd_.get(), path, flags));
}

std::string MusicFolder::RelativeOf(const UniqueFd& fd) const {
  char target[PATH_MAX] = {};
  const std::string link = "/proc/self/fd/" + std::to_string(fd.get());
  const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
  if (length <= 0) return {};
  const fs::path relative =
      fs::path(std::string(target, static_cast<size_t>(length))).lexically_relative(root_);
  return relative == "." ? "" : relative.generic_string();
}

std::optional<std::string> MusicFolder::RelativeOfPath(const fs::path& path) const {
  if (root_.empty() || !path.is_absolute()) return std::nullopt;
  const fs::path normal = path.lexically_normal();
  auto [mismatch, end] = std::mismatch(root_.begin(), root_.end(), normal.begin(), normal.end());
  if (mismatch != root_.end()) return std::nullopt;
  const fs::path relative = normal.lexically_relative(root_);
  return relative == "." ? "" : relative.generic_string();
}

std::vector<MusicFolder::Entry> MusicFolder::List(std::string_view relative) const {
  std::vector<Entry> entries;
  UniqueFd folder = Open(relative, O_RDONLY | O_DIRECTORY);
  if (!folder) return entries;
  DIR* dir = fdopendir(dup(folder.get()));
  if (dir == nullptr) return entries;
  const std::string prefix = relative.empty() ? "" : std::string(relative) + "/";
  while (const dirent* item = readdir(dir)) {
    const std::string name = item->d_name;
    if (name.empty() || name.front() == '.') continue;
    const UniqueFd entry = Open(prefix + name, O_PATH);
    struct stat info {};
    if (!entry || fstat(entry.get(), &info) != 0) continue;
    entries.push_back({name, S_ISDIR(info.st_mode)});
  }
  closedir(dir);
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.folder != b.folder ? a.folder : a.name < b.name;
  });
  return entries;
}

MusicFolder::Saved MusicFolder::Save(std::string& relative, std::string_view text, bool replace,
                                     std::string& error) const {
  // A link in place is followed once, while it stays inside; what it leads to is then written
  // by its own name, and a link put there meanwhile is replaced, never followed.
  for (int step = 0; step < 2; ++step) {
    const fs::path path(relative);
    const std::string name = path.filename().string();
    const UniqueFd folder = Open(path.parent_path().generic_string(), O_PATH | O_DIRECTORY);
    if (name.empty() || name == "." || name == ".." || !folder) return Saved::kTaken;
    struct stat info {};
    const bool exists = fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && S_ISLNK(info.st_mode)) {
      const UniqueFd target = Open(relative, O_PATH);
      struct stat target_info {};
      if (step > 0 || !target || fstat(target.get(), &target_info) != 0 ||
          !S_ISREG(target_info.st_mode)) {
        return Saved::kTaken;
      }
      relative = RelativeOf(target);
      continue;
    }
    if (exists && !S_ISREG(info.st_mode)) return Saved::kTaken;
    if (exists && !replace) return Saved::kExists;
    const std::string temp = HiddenTempName(name);
    const mode_t mode = exists ? (info.st_mode & 07777) : 0666;
    const UniqueFd out(openat(folder.get(), temp.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    const auto fail = [&] {
      error = "cannot write " + relative + ": " + std::strerror(errno);
      unlinkat(folder.get(), temp.c_str(), 0);
      return Saved::kFailed;
    };
    if (!out) {
      error = "cannot write " + relative + ": " + std::strerror(errno);
      return Saved::kFailed;
    }
    if (exists && fchmod(out.get(), mode) != 0) return fail();
    if (!WriteAll(out.get(), text) || fsync(out.get()) != 0) return fail();
    // Without replacing, the name is taken only when it is still free.
    const int renamed = replace ? renameat(folder.get(), temp.c_str(), folder.get(), name.c_str())
                                : renameat2(folder.get(), temp.c_str(), folder.get(), name.c_str(),
                                            RENAME_NOREPLACE);
    if (renamed != 0) {
      if (errno == EEXIST) {
        unlinkat(folder.get(), temp.c_str(), 0);
        return Saved::kExists;
      }
      return fail();
    }
    return Saved::kDone;
  }
  return Saved::kTaken;
}

std::string MusicDirOfUserDirs(std::string_view text, const std::string& home) {
  std::istringstream lines{std::string(text)};
  std::string found;
  for (std::string line; std::getline(lines, line);) {
    const std::string key = "XDG_MUSIC_DIR=";
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    if (!value.empty() && value.front() == '/') found = value;
  }
  return found;
}

std::string DefaultMusicFolder() {
  const char* home_variable = std::getenv("HOME");
  const std::string home = home_variable ? home_variable : "";
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string config_folder =
      config && config[0] == '/' ? std::string(config) : home + "/.config";
  std::ifstream file(config_folder + "/user-dirs.dirs");
  std::ostringstream text;
  text << file.rdbuf();
  const std::string named = MusicDirOfUserDirs(text.str(), home);
  return named.empty() ? home + "/Music" : named;
}

}  // namespace corvane::web
