#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "app/sim_run.h"

namespace corvane::test {

/// The titles file "titles.txt" and the settings file, both in memory.
inline SimSetup TitlesAndSettings(const std::string& titles, const std::string& ini) {
  return [=](Simulation& sim) {
    sim.AddFile("titles.txt", titles);
    sim.AddFile("Corvane.ini", ini);
  };
}

/// A run of `corvane titles.txt` on the virtual deck; it must report no run-time error.
inline SimRun SimulateDisc(const std::string& titles, const std::string& ini,
                           std::ostream* vcd = nullptr) {
  std::ostringstream err;
  SimRun run = RunOnVirtualDeck({"titles.txt"}, err, vcd, TitlesAndSettings(titles, ini));
  EXPECT_EQ(err.str(), "");
  return run;
}

/// A folder of its own for one test, removed with everything in it when the object goes.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvane-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "no temporary folder";
    dir_ = pattern;
  }
  ~TempFolder() { std::filesystem::remove_all(dir_); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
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
};

}  // namespace corvane::test
