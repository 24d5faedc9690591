// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <string_view>

#include "driver/settings.h"
#include "platform/dos.h"

namespace corvane {

/// The settings file, read from the current directory; a file whose name differs only in the
/// case of its letters (CORVANE.INI from a DOS disk) is read when no file has exactly this name.
inline constexpr std::string_view kSettingsFileName = "Corvane.ini";

/// Where the settings in force came from.
struct SettingsSource {
  /// The settings file read, by the name it was opened with; empty when none was found.
  std::string file;
  /// For every key (upper case) that a line of the file set, the number of the last such line.
  std::map<std::string, int> lines;
  /// For every key (upper case) that an option before the titles file set, the option; it wins
  /// over the file.
  std::map<std::string, std::string> options;
  /// When no settings file was read: one that is there but could not be opened, and why in the
  /// system's words ("Permission denied"); the console says "not found" for it, as DOS did.
  std::string unreadable;
  std::string unreadable_why;
};

/// The settings file in the user's config folder, read when the current directory has none:
/// "$XDG_CONFIG_HOME/corvane/Corvane.ini", or "$HOME/.config/corvane/Corvane.ini" when
/// XDG_CONFIG_HOME is unset or not an absolute path. Empty when neither variable gives a folder.
std::string UserSettingsPath(const Dos& dos);

/// The key (upper case) that a line of a settings file sets, as ReadSettings reads the line;
/// empty for an empty line, a comment or a line with no '='. What follows the '=' is no matter,
/// a line end included.
std::string SettingKeyOf(std::string_view line);

/// Reads one line of a settings file (without its line end) into `settings`, as ReadSettings
/// does: why the line is bad, which changes nothing; empty for a good line, a blank line and a
/// comment.
std::string ReadSettingLine(std::string_view line, Settings& settings);

/// Reads the settings file into `settings`, which holds the defaults (or earlier values) before:
/// the one of the current directory, else the one of UserSettingsPath. Always returns: when
/// neither exists, a warning and a separator line; every bad line one error line with its
/// number and no change, and a file with bad lines one separator line at its end. A file read
/// without fault writes nothing. A read error once the file is open throws RunTimeError. Where
/// each setting came from goes to `source`, when given. `notes`, when given (stderr), get one
/// line after each console message that says more: which file a bad line is in and why it is
/// bad, where a missing file was looked for; and one line when the current directory's file
/// hides the user's.
void ReadSettings(Dos& dos, Settings& settings, SettingsSource* source = nullptr,
                  std::ostream* notes = nullptr);

}  // namespace corvane
