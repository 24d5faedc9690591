// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace corvane::test {

/// A fresh folder of its own for one test, removed with everything in it when the object goes.
/// Made as the current directory, it is that for its lifetime, so that relative names reach only
/// the test's files, and the directory before it is current again afterwards.
class TempFolder {
 public:
  enum class Use { kAside, kAsCurrentDirectory };

  explicit TempFolder(Use use = Use::kAside) {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvane-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "no temporary folder";
    dir_ = pattern;
    if (use == Use::kAsCurrentDirectory) {
      previous_ = std::filesystem::current_path();
      std::filesystem::current_path(dir_);
    }
  }
  ~TempFolder() {
    if (!previous_.empty()) std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return dir_; }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  /// Writes the file `name` in the folder with exactly `bytes`.
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  int Entries() const { return Entries(dir_); }
  /// The number of entries in `folder`.
  static int Entries(const std::filesystem::path& folder) {
    using std::filesystem::directory_iterator;
    return static_cast<int>(std::distance(directory_iterator(folder), directory_iterator()));
  }
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  std::filesystem::path dir_;
  std::filesystem::path previous_;
};

}  // namespace corvane::test
