// SPDX-License-Identifier: MIT
#include "app/deck_list.h"

#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "driver/deck_choice.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

/// The profile's line of the list: its Description, or why it cannot be read.
std::string Describe(const fs::path& path) {
  std::ifstream file(path);
  // A file that cannot be opened still gets a line in the list, with this text in place of its
  // Description, so its name does not silently vanish.
  if (!file) return "(cannot be read)";
  std::stringstream text;
  text << file.rdbuf();
  std::string error;
  const std::optional<DeckProfile> profile = ParseDeckProfile(text.str(), error);
  return profile ? profile->Description : "(not a profile: " + error + ")";
}

/// The most a profile file is read of.
constexpr std::uintmax_t kLargestProfile = 64 * 1024;

/// The whole text of the file at `path`, when it is a regular file no larger than a profile.
std::optional<std::string> ProfileText(const fs::path& path) {
  std::error_code error;
  // The order matters: the size is asked only of a regular file, so a folder or a pipe named like
  // a profile stops at the first test. If file_size fails it returns the largest uintmax_t, which
  // is over the limit too. A file of exactly 65536 bytes is still read.
  if (!fs::is_regular_file(path, error) || fs::file_size(path, error) > kLargestProfile) {
    return std::nullopt;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

std::map<std::string, std::string> HostDeckFiles(const std::optional<std::string>& chosen) {
  std::map<std::string, std::string> files;
  for (const std::string& folder : HostDeckFolders()) {
    std::error_code error;
    // With the error code, a folder that is missing or cannot be opened gives an empty loop
    // instead of an exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
      if (entry.path().extension() != kDeckFileEnding) continue;
      if (std::optional<std::string> text = ProfileText(entry.path())) {
        // The key is the whole path, so profiles of the same name in two folders are both kept,
        // unlike in ListDecks, where the first hides the second.
        files.try_emplace(entry.path().string(), std::move(*text));
      }
    }
  }
  // The chosen file is stored under the path exactly as it was given, so that a lookup by that
  // spelling finds it.
  if (chosen && IsDeckFile(*chosen)) {
    if (std::optional<std::string> text = ProfileText(*chosen)) files[*chosen] = std::move(*text);
  }
  return files;
}

std::vector<std::string> ShippedDeckFolders() {
  std::vector<std::string> folders;
  std::error_code error;
  char self[PATH_MAX] = {};
  // readlink writes no terminating zero, so the string is built from the returned length. On
  // failure that is -1, and the fixed folders below are tried.
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length > 0) {
    // For example, /usr/bin/corvane leads to /usr/bin/../share/corvane/decks, listed as
    // /usr/share/corvane/decks.
    const fs::path beside = fs::path(std::string(self, static_cast<size_t>(length))).parent_path() /
                            "../share/corvane/decks";
    if (fs::is_directory(beside, error)) folders.push_back(fs::weakly_canonical(beside).string());
  }
  for (const char* folder : {CORVANE_INSTALLED_DECKS, CORVANE_SOURCE_DECKS}) {
    // At most one shipped folder is returned: the first that exists ends the search.
    if (!folders.empty()) break;
    if (fs::is_directory(folder, error)) folders.emplace_back(folder);
  }
  return folders;
}

std::vector<std::string> HostDeckFolders() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  std::vector<std::string> folders;
  // An unset variable is passed as "", because a std::string must not be made from a null pointer.
  if (std::string user = UserDeckFolderOf(xdg ? xdg : "", home ? home : ""); !user.empty()) {
    folders.push_back(std::move(user));
  }
  for (std::string& shipped : ShippedDeckFolders()) folders.push_back(std::move(shipped));
  return folders;
}

void ListDecks(std::ostream& out, const std::vector<std::string>& folders) {
  std::map<std::string, std::string> lines;
  for (const std::string& folder : folders) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
      const fs::path& path = entry.path();
      if (path.extension() != kDeckFileEnding || !entry.is_regular_file(error)) continue;
      lines.try_emplace(path.stem().string(), Describe(path) + " (" + path.string() + ")");
    }
  }
  // Added after the folders, so a default.deck found in one of them keeps its place.
  lines.try_emplace("default", DeckProfile{}.Description + " (built in)");
  for (const auto& [name, line] : lines) {
    std::string shown = name;
    // Pads names to 24 columns but leaves at least two spaces: "default" fills 24, a name of 30
    // letters gets 32.
    shown.resize(std::max<size_t>(shown.size() + 2, 24), ' ');
    out << shown << line << "\n";
  }
  out << std::flush;
}

}  // namespace corvane
