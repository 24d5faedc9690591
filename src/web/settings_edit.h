// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/sim_run.h"
#include "driver/settings.h"
#include "driver/settings_file.h"
#include "transmit/transmitters.h"

namespace corvane::web {

/// The settings file as the program finds it (the current directory's, else the user's), and
/// the settings in force.
struct SettingsBase {
  /// The file the settings came from; when there is none, the user's, where they are saved.
  std::string path;
  bool exists = false;
  std::string text;  ///< the file's bytes
  Settings settings;
  /// Which settings the file's lines set (a CSCodePage of its own, or the default).
  SettingsSource source;
};

/// Reads the settings as the program does, in the current directory and the user's config
/// folder, which `environment` names (PassConfigFolder: this process's).
SettingsBase ReadSettingsBase(const SimSetup& environment = PassConfigFolder);

/// Settings by their keys in the settings file, each value as a line of the file writes it.
using SettingValues = std::map<std::string, std::string>;

/// The settings that the page shows and may change, the rows of the settings table it is on, as
/// `settings` has them.
SettingValues PageValues(const Settings& settings);

/// The page's settings fields, in the table's order, for the page to build them from: each with
/// its key, its label, its group (the box it stands in, "" for none), how it is given ("number"
/// or "text" typed, or a "choice" of its "choices", each a value and the words shown for it). A
/// transmitter's choices are `transmitters`, those the server offers.
nlohmann::json PageFields(const std::vector<std::string>& transmitters);

/// What is wrong with one of the page's values: its key, and why, in words for the page's
/// field (without the key).
struct PageValueProblem {
  std::string key;
  std::string why;
  /// The settings line the value would make, when it is one the settings file would not take.
  std::string line;
};

/// The first thing wrong with the page's `values`: a key it may not change, a value that the
/// settings file would not take as a line of it, or a transmitter that is none of
/// `transmitters`; nothing when they are good.
std::optional<PageValueProblem> FindPageProblem(const SettingValues& values,
                                                const std::vector<std::string>& transmitters);

/// FindPageProblem's finding in one line, the settings line first when there is one.
std::optional<std::string> CheckPageValues(const SettingValues& values,
                                           const std::vector<std::string>& transmitters);

/// `settings` with the page's `values`, as the program reads them from the lines WithSettings
/// writes; a value the file would not take changes nothing.
Settings WithValues(Settings settings, const SettingValues& values);

/// The values of `values` that change `settings`; one written otherwise ("065") changes nothing.
SettingValues Changed(const SettingValues& values, const Settings& settings);

/// The text of a settings file with every key of `values` set: the last line that sets it is
/// replaced by "Key = value", a key that no line sets gets a line of its own at the end. Every
/// other line stays as it is, so the program reads the same line numbers.
std::string WithSettings(std::string_view text, const SettingValues& values);

/// The transmitters the page may choose: every row of the transmitter table by its word where
/// the word stands alone, the setting's when it names another, then `more` (corvane-web
/// --transmitter), each once and as the settings keep it (a word in lower case, a path as written).
std::vector<std::string> OfferedTransmitters(const Settings& settings,
                                             const std::vector<TransmitterChoice>& more);

/// Writes `text` to the settings file `path` whole or not at all, making the user's config
/// folder when it is missing. False, with `error` set, when it cannot.
bool SaveSettingsFile(const std::string& path, const std::string& text, std::string& error);

}  // namespace corvane::web
