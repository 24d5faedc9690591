// SPDX-License-Identifier: MIT
#include "web/music_folder.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace corvane::web {

namespace fs = std::filesystem;

MusicFolder::MusicFolder(const std::string& root) : shown_(root) {
  std::error_code error;
  const fs::path real = fs::canonical(root, error);
  if (!error && fs::is_directory(real, error)) root_ = real;
}

bool MusicFolder::Inside(const fs::path& real) const {
  if (root_.empty()) return false;
  auto [mismatch, end] = std::mismatch(root_.begin(), root_.end(), real.begin(), real.end());
  return mismatch == root_.end();
}

std::optional<fs::path> MusicFolder::Resolve(std::string_view relative) const {
  if (root_.empty() || relative.find('\0') != std::string_view::npos) return std::nullopt;
  const fs::path given(relative);
  if (given.is_absolute()) return std::nullopt;
  std::error_code error;
  const fs::path real = fs::canonical(root_ / given, error);
  if (error || !Inside(real)) return std::nullopt;
  return real;
}

bool MusicFolder::MayRead(const fs::path& path) const {
  std::error_code error;
  const fs::path real = fs::canonical(path, error);
  return !error && Inside(real);
}

std::string MusicFolder::RelativeOf(const fs::path& real) const {
  const fs::path relative = real.lexically_relative(root_);
  return relative == "." ? "" : relative.generic_string();
}

std::vector<MusicFolder::Entry> MusicFolder::List(const fs::path& real) const {
  std::vector<Entry> entries;
  std::error_code error;
  for (const fs::directory_entry& item : fs::directory_iterator(real, error)) {
    const std::string name = item.path().filename().string();
    if (name.empty() || name.front() == '.') continue;
    const fs::path target = fs::canonical(item.path(), error);
    if (error || !Inside(target)) continue;
    entries.push_back({name, fs::is_directory(target, error)});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.folder != b.folder ? a.folder : a.name < b.name;
  });
  return entries;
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
