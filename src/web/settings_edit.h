// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/sim_run.h"
#include "driver/settings.h"

namespace corvane::web {

/// The settings file as the program finds it (the current directory's, else the user's), and
/// the settings in force.
struct SettingsBase {
  /// The file the settings came from; when there is none, the user's, where they are saved.
  std::string path;
  bool exists = false;
  std::string text;  ///< the file's bytes
  Settings settings;
};

/// Reads the settings as the program does, in the current directory and the user's config
/// folder, which `environment` names (PassConfigFolder: this process's).
SettingsBase ReadSettingsBase(const SimSetup& environment = PassConfigFolder);

/// Settings by their keys in the settings file, each value as a line of the file writes it.
using SettingValues = std::map<std::string, std::string>;

/// The keys the page shows and may change: the entry method, the delays and the transmitter.
const std::vector<std::string>& PageSettingKeys();

/// The page's settings as `settings` has them.
SettingValues PageValues(const Settings& settings);

/// What is wrong with the page's `values`: a key it may not change, a delay that is no number
/// from 0 to 65535, an entry method other than 0 and 1, or a transmitter that is none of
/// `transmitters`; nothing when they are good.
std::optional<std::string> CheckPageValues(const SettingValues& values,
                                           const std::vector<std::string>& transmitters);

/// The values of `values` that differ from `settings`.
SettingValues Changed(const SettingValues& values, const Settings& settings);

/// The text of a settings file with every key of `values` set: the last line that sets it is
/// replaced by "Key = value", a key that no line sets gets a line of its own at the end. Every
/// other line stays as it is, so the program reads the same line numbers.
std::string WithSettings(std::string_view text, const SettingValues& values);

/// The transmitters the page may choose: every row of the transmitter table by its word where
/// the word stands alone, the setting's when it names another, then `more` (corvane-web
/// --transmitter), each once and as the settings keep it (a word in lower case, a path as written).
std::vector<std::string> OfferedTransmitters(const Settings& settings,
                                             const std::vector<std::string>& more);

/// Writes `text` to the settings file `path` whole or not at all, making the user's config
/// folder when it is missing. False, with `error` set, when it cannot.
bool SaveSettingsFile(const std::string& path, const std::string& text, std::string& error);

}  // namespace corvane::web
