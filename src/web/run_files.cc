// SPDX-License-Identifier: MIT
#include "web/run_files.h"

#include "app/deck_list.h"
#include "app/sim_run.h"
#include "driver/settings_file.h"

namespace corvane::web {

void RunFiles::AddTo(Simulation& sim) const {
  sim.AddFile(kTitlesName, titles.text);
  if (settings) sim.AddFile(std::string(kSettingsFileName), *settings);
  for (const auto& [path, text] : decks) sim.AddFile(path, text);
  // Where the server looked for the settings, for what the run says of a missing file.
  PassConfigFolder(sim);
}

RunFiles FilesFor(const Disc& disc, const SettingsBase& base, const SettingValues& changed,
                  const RunOptions& options) {
  RunFiles files{TitlesFileOf(disc), std::nullopt, HostDeckFiles(options.deck)};
  if (base.exists || !changed.empty()) files.settings = WithSettings(base.text, changed);
  return files;
}

MemoryFiles::MemoryFiles(const RunFiles& files) {
  files_[kTitlesName] = files.titles.text;
  if (files.settings) files_[std::string(kSettingsFileName)] = *files.settings;
  for (const auto& [path, text] : files.decks) files_[path] = text;
}

std::unique_ptr<ByteSource> MemoryFiles::Open(const std::string& name) {
  const auto it = files_.find(name);
  return it == files_.end() ? nullptr : MemorySource(it->second);
}

std::vector<std::string> MemoryFiles::ListDirectory() {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : files_) names.push_back(name);
  return names;
}

}  // namespace corvane::web
