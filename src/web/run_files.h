// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "driver/run_options.h"
#include "platform/file_store.h"
#include "platform/sim/simulation.h"
#include "web/settings_edit.h"
#include "web/titles_table.h"

namespace corvane::web {

/// The name the page's titles file has for the program (and in the end report's command).
inline constexpr const char* kTitlesName = "titles.txt";

/// The files a run of the page's table reads, and no others: the titles file, and the settings
/// file the program would find with the page's settings put in. A run of them on the simulated
/// PC (the preview) and on the host (the real run) reads the same bytes.
struct RunFiles {
  TitlesFile titles;
  /// nullopt when the program would find no settings file and the page changed nothing: the
  /// run then warns of the missing file and takes the defaults, as corvane does.
  std::optional<std::string> settings;
  /// The deck profiles it may choose, by their paths (HostDeckFiles).
  std::map<std::string, std::string> decks = {};

  /// The program's arguments: the titles file.
  std::vector<std::string> Args() const { return {kTitlesName}; }
  /// Puts the files in the simulation's memory; it reads nothing else. The user's config folder
  /// is named to it as the server's, so that a missing settings file is told as a real run tells
  /// it.
  void AddTo(Simulation& sim) const;
};

/// The files of a run of `disc`; `options` say which profile file --deck chose, beside the deck
/// folders' profiles.
RunFiles FilesFor(const Disc& disc, const SettingsBase& base, const SettingValues& changed,
                  const RunOptions& options = {});

/// Files in memory for the host platform, by name, and nothing else: the real run reads no file
/// of the disk, not even the user's settings file, but the copy the page's settings are in.
class MemoryFiles final : public FileStore {
 public:
  explicit MemoryFiles(const RunFiles& files);
  std::unique_ptr<ByteSource> Open(const std::string& name) override;
  std::vector<std::string> ListDirectory() override;

 private:
  std::map<std::string, std::string> files_;
};

}  // namespace corvane::web
