// SPDX-License-Identifier: MIT
#include "web/settings_edit.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "cli/output_file.h"
#include "driver/settings_file.h"
#include "platform/disk/disk_files.h"
#include "platform/sim/simulation.h"
#include "transmit/transmitters.h"

namespace corvane::web {
namespace {

namespace fs = std::filesystem;

std::string Upper(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return upper;
}

constexpr std::string_view kEntryKey = "UseKeybRemoteCodes";
constexpr std::string_view kTransmitterKey = "Transmitter";

/// The delays, in the order the settings file lists them.
const std::vector<std::pair<std::string, uint16_t Settings::*>>& Delays() {
  static const std::vector<std::pair<std::string, uint16_t Settings::*>> delays = {
      {"CommandDelay", &Settings::CommandDelay},
      {"StopDelay", &Settings::StopDelay},
      {"SelectTrackDelay", &Settings::SelectTrackDelay},
      {"SetNameModeDelay", &Settings::SetNameModeDelay},
      {"ReSetNameModeDelay", &Settings::ReSetNameModeDelay},
      {"ChangeTitleModeDelay", &Settings::ChangeTitleModeDelay},
  };
  return delays;
}

std::optional<unsigned> Number(const std::string& text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

/// The lines of a text, each with its own line end ("\r\n", "\r", "\n" or none at the end).
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos) {
      end = text.size();
    } else {
      end += text.substr(end, 2) == "\r\n" ? 2 : 1;
    }
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(end);
  }
  return lines;
}

std::string LineEnd(const std::string& line) {
  if (line.ends_with("\r\n")) return "\r\n";
  if (line.ends_with('\n')) return "\n";
  if (line.ends_with('\r')) return "\r";
  return "";
}

}  // namespace

SettingsBase ReadSettingsBase(const SimSetup& environment) {
  DiskFiles disk;
  Simulation sim({}, Simulation::Options{.log_ports = false, .log_waits = false});
  sim.ReadFilesFrom(&disk);
  if (environment) environment(sim);
  SettingsBase base;
  SettingsSource source;
  ReadSettings(sim.dos(), base.settings, &source);
  base.exists = !source.file.empty();
  base.path = base.exists ? source.file : UserSettingsPath(sim.dos());
  if (base.exists) {
    std::ifstream file(base.path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    base.text = bytes.str();
    std::error_code error;
    base.path = fs::absolute(base.path, error).string();
  }
  return base;
}

const std::vector<std::string>& PageSettingKeys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> list{std::string(kEntryKey)};
    for (const auto& [key, field] : Delays()) list.push_back(key);
    list.emplace_back(kTransmitterKey);
    return list;
  }();
  return keys;
}

SettingValues PageValues(const Settings& settings) {
  SettingValues values;
  values[std::string(kEntryKey)] = std::to_string(settings.UseKeybRemoteCodes ? 1 : 0);
  for (const auto& [key, field] : Delays()) values[key] = std::to_string(settings.*field);
  values[std::string(kTransmitterKey)] = settings.Transmitter;
  return values;
}

std::optional<std::string> CheckPageValues(const SettingValues& values,
                                           const std::vector<std::string>& transmitters) {
  for (const auto& [key, value] : values) {
    const std::vector<std::string>& keys = PageSettingKeys();
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
      return "the page cannot change the setting " + key;
    }
    if (key == kTransmitterKey) {
      if (std::find(transmitters.begin(), transmitters.end(), value) == transmitters.end()) {
        return "the transmitter " + value + " is none of those this server offers";
      }
      continue;
    }
    const std::optional<unsigned> number = Number(value);
    const unsigned highest = key == kEntryKey ? 1 : 65535;
    if (!number || *number > highest) {
      return key + " must be a number from 0 to " + std::to_string(highest);
    }
  }
  return std::nullopt;
}

SettingValues Changed(const SettingValues& values, const Settings& settings) {
  const SettingValues now = PageValues(settings);
  SettingValues changed;
  for (const auto& [key, value] : values) {
    const auto it = now.find(key);
    const bool same =
        it != now.end() &&
        (key == kTransmitterKey ? it->second == value : Number(it->second) == Number(value));
    if (!same) changed[key] = value;
  }
  return changed;
}

std::string WithSettings(std::string_view text, const SettingValues& values) {
  // A DOS end-of-file byte ends what the program reads: new lines go before it.
  const size_t eof = std::min(text.find('\x1A'), text.size());
  std::vector<std::string> lines = Lines(text.substr(0, eof));
  std::string usual_end = "\n";
  for (const std::string& line : lines) {
    if (!LineEnd(line).empty()) {
      usual_end = LineEnd(line);
      break;
    }
  }
  for (const auto& [key, value] : values) {
    const std::string setting = key + " = " + value;
    const std::string upper_key = Upper(key);
    const auto last = std::find_if(lines.rbegin(), lines.rend(), [&](const std::string& line) {
      return SettingKeyOf(line) == upper_key;
    });
    if (last != lines.rend()) {
      *last = setting + LineEnd(*last);
      continue;
    }
    if (!lines.empty() && LineEnd(lines.back()).empty()) lines.back() += usual_end;
    lines.push_back(setting + usual_end);
  }
  std::string result;
  for (const std::string& line : lines) result += line;
  return result + std::string(text.substr(eof));
}

std::vector<std::string> OfferedTransmitters(const Settings& settings,
                                             const std::vector<std::string>& more) {
  std::vector<std::string> choices;
  for (const TransmitterRow& row : kTransmitters) {
    // A word that needs its device ("tasmota:HOST") is offered only with it, by the setting.
    if (row.argument != TransmitterArgument::kRequired) choices.emplace_back(row.word);
  }
  std::vector<std::string> offered{settings.Transmitter};
  offered.insert(offered.end(), more.begin(), more.end());
  for (const std::string& text : offered) {
    // As the settings keep it: a word in lower case, a path as written.
    const std::optional<TransmitterChoice> choice = ParseTransmitter(text);
    if (choice && std::find(choices.begin(), choices.end(), choice->text) == choices.end()) {
      choices.push_back(choice->text);
    }
  }
  return choices;
}

bool SaveSettingsFile(const std::string& path, const std::string& text, std::string& error) {
  std::error_code made;
  fs::create_directories(fs::path(path).parent_path(), made);
  OutputFile file(std::cout);
  if (!file.Open(path)) {
    error = file.error();
    return false;
  }
  file.stream() << text;
  if (!file.Commit()) {
    error = file.error();
    return false;
  }
  return true;
}

}  // namespace corvane::web
