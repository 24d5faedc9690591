// SPDX-License-Identifier: MIT
#include "web/settings_edit.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "cli/output_file.h"
#include "driver/settings_file.h"
#include "driver/settings_table.h"
#include "platform/conversions.h"
#include "platform/disk/disk_files.h"
#include "platform/sim/simulation.h"
#include "platform/text_file.h"
#include "transmit/transmitters.h"

namespace corvane::web {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

/// The row of a setting the page may change, by its key as the table writes it.
const SettingRow* PageRow(std::string_view key) {
  // Compared letter for letter: "commanddelay" finds no row here, though a line of the settings
  // file may write the key so. Null also stands for a setting of the table that is not on the
  // page.
  for (const SettingRow& row : SettingRows()) {
    if (OnPage(row) && row.key == key) return &row;
  }
  return nullptr;
}

/// The line that gives `key` the page's `value`, as WithSettings writes it.
std::string LineOf(const std::string& key, const std::string& value) {
  return key + " = " + value;
}

// "\r\n" is tried before "\n", which such a line ends with too: the other way round its CR would
// be taken for part of the value. "" is for a last line that simply stops.
std::string LineEnd(std::string_view line) {
  if (line.ends_with("\r\n")) return "\r\n";
  if (line.ends_with('\n')) return "\n";
  if (line.ends_with('\r')) return "\r";
  return "";
}

/// What the page offers for `row`: its own choices, else for a transmitter those the server
/// offers; none for a value that is typed.
json ChoicesOf(const SettingRow& row, const std::vector<std::string>& transmitters) {
  json choices = json::array();
  for (const PageChoice& choice : row.page.choices) {
    choices.push_back({{"value", choice.value}, {"words", choice.words}});
  }
  // The row's own choices win. With neither those nor a transmitter the array stays empty, which
  // PageFields takes as a value to be typed.
  if (choices.empty() && row.field.kind == SettingKind::kTransmitter) {
    for (const std::string& transmitter : transmitters) {
      choices.push_back({{"value", transmitter}, {"words", transmitter}});
    }
  }
  return choices;
}

}  // namespace

SettingsBase ReadSettingsBase(const SimSetup& environment) {
  // Declared before `sim`, which is given its address, so that it outlives it.
  DiskFiles disk;
  Simulation sim({}, Simulation::Options{.log_ports = false, .log_waits = false});
  sim.ReadFilesFrom(&disk);
  // Must come before ReadSettings and UserSettingsPath, since it names the config folder both look
  // in.
  if (environment) environment(sim);
  SettingsBase base;
  ReadSettings(sim.dos(), base.settings, &base.source);
  base.exists = !base.source.file.empty();
  base.path = base.exists ? base.source.file : UserSettingsPath(sim.dos());
  if (base.exists) {
    // Read in binary, so that WithSettings gets the line ends and any 0x1A byte as they stand in
    // the file.
    std::ifstream file(base.path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    base.text = bytes.str();
    std::error_code error;
    base.path = fs::absolute(base.path, error).string();
  }
  return base;
}

SettingValues PageValues(const Settings& settings) {
  SettingValues values;
  for (const SettingRow& row : SettingRows()) {
    if (OnPage(row)) values[std::string(row.key)] = ShownSetting(row, settings);
  }
  return values;
}

json PageFields(const std::vector<std::string>& transmitters) {
  json fields = json::array();
  for (const SettingRow& row : SettingRows()) {
    if (!OnPage(row)) continue;
    json field = {{"key", row.key}, {"label", row.page.label}, {"group", row.page.group}};
    const json choices = ChoicesOf(row, transmitters);
    if (!choices.empty()) {
      field["input"] = "choice";
      field["choices"] = choices;
    } else {
      field["input"] = row.field.kind == SettingKind::kNumber ? "number" : "text";
    }
    fields.push_back(field);
  }
  return fields;
}

std::optional<PageValueProblem> FindPageProblem(const SettingValues& values,
                                                const std::vector<std::string>& transmitters) {
  // The map goes by key, so the problem told first is the first in key order, not in the order of
  // the page's fields.
  for (const auto& [key, value] : values) {
    const SettingRow* row = PageRow(key);
    if (!row) return PageValueProblem{key, "the page cannot change the setting " + key, ""};
    // One line of the file holds the value: a line end would begin a setting of its own.
    if (value.find_first_of("\r\n\x1A") != std::string::npos) {
      // 0x1A is refused as well, since it would end the file for the program and hide every line
      // below. The settings line stays "" here, as it would not be one line.
      return PageValueProblem{key, "the value of " + key + " cannot hold a line end", ""};
    }
    // The text must match an offered one exactly: with only "/dev/lirc2" offered, "/dev/lirc1" is
    // refused, well formed or not.
    if (row->field.kind == SettingKind::kTransmitter &&
        std::find(transmitters.begin(), transmitters.end(), value) == transmitters.end()) {
      return PageValueProblem{
          key, "the transmitter " + value + " is none of those this server offers", ""};
    }
    // Each value is tried on default settings that are then dropped, so the answer does not hang
    // on the other values. ReadSettingLine gives "" for a line it takes.
    Settings trial;
    const std::string line = LineOf(key, value);
    if (const std::string why = ReadSettingLine(line, trial); !why.empty()) {
      return PageValueProblem{key, why, line};
    }
  }
  return std::nullopt;
}

std::optional<std::string> CheckPageValues(const SettingValues& values,
                                           const std::vector<std::string>& transmitters) {
  const std::optional<PageValueProblem> problem = FindPageProblem(values, transmitters);
  if (!problem) return std::nullopt;
  return problem->line.empty() ? problem->why : problem->line + ": " + problem->why;
}

Settings WithValues(Settings settings, const SettingValues& values) {
  // The settings come by value, so the caller's stay as they were. What ReadSettingLine finds
  // wrong is dropped here: callers that must refuse a value ask FindPageProblem first.
  for (const auto& [key, value] : values) ReadSettingLine(LineOf(key, value), settings);
  return settings;
}

SettingValues Changed(const SettingValues& values, const Settings& settings) {
  SettingValues changed;
  for (const auto& [key, value] : values) {
    const SettingRow* row = FindSetting(key);
    // Each value is put alone on the settings in force and compared as SettingText writes it, not
    // as the page typed it: "$41" over 65 is no change.
    const Settings with = WithValues(settings, {{key, value}});
    if (!row || SettingText(*row, with) != SettingText(*row, settings)) changed[key] = value;
  }
  return changed;
}

std::string WithSettings(std::string_view text, const SettingValues& values) {
  // A DOS end-of-file byte ends what the program reads: new lines go before it.
  const size_t eof = std::min(text.find('\x1A'), text.size());
  std::vector<std::string> lines;
  // Without a 0x1A byte `eof` is the text's size: every line is taken here and the tail added at
  // the end is empty.
  for (const std::string_view line : LinesWithEnds(text.substr(0, eof))) lines.emplace_back(line);
  // New lines end as the first ended line of the file does, so a CRLF file stays one; "\n" serves
  // when no line has an end.
  std::string usual_end = "\n";
  for (const std::string& line : lines) {
    if (!LineEnd(line).empty()) {
      usual_end = LineEnd(line);
      break;
    }
  }
  for (const auto& [key, value] : values) {
    const std::string setting = LineOf(key, value);
    const std::string upper_key = UpCase(key);
    // Searched from the end, because the last line of a key is the one that counts. Changing an
    // earlier one would have no effect while a later line still sets the key.
    const auto last = std::find_if(lines.rbegin(), lines.rend(), [&](const std::string& line) {
      return SettingKeyOf(std::string_view(line).substr(0, line.size() - LineEnd(line).size())) ==
             upper_key;
    });
    // The line keeps its own end, which may differ from the usual one, and its place, so no other
    // line moves.
    if (last != lines.rend()) {
      *last = setting + LineEnd(*last);
      continue;
    }
    // Without this the new line would run on from the old: "StopDelay=1" with CommandDelay 3 would
    // become "StopDelay=1CommandDelay = 3".
    if (!lines.empty() && LineEnd(lines.back()).empty()) lines.back() += usual_end;
    lines.push_back(setting + usual_end);
  }
  std::string result;
  for (const std::string& line : lines) result += line;
  // The 0x1A byte and whatever follows it go back untouched.
  return result + std::string(text.substr(eof));
}

std::vector<std::string> OfferedTransmitters(const Settings& settings,
                                             const std::vector<TransmitterChoice>& more) {
  std::vector<std::string> choices;
  for (const TransmitterRow& row : kTransmitters) {
    // A word that needs its device ("tasmota:HOST") is offered only with it, by the setting.
    if (row.argument != TransmitterArgument::kRequired) choices.emplace_back(row.word);
  }
  // The setting's transmitter comes before `more`, and both after the table's words; one already
  // in the list is passed over.
  std::vector<TransmitterChoice> offered{settings.Transmitter};
  offered.insert(offered.end(), more.begin(), more.end());
  for (const TransmitterChoice& choice : offered) {
    // As the settings keep it: a word in lower case, a path as written.
    if (std::find(choices.begin(), choices.end(), choice.text) == choices.end()) {
      choices.push_back(choice.text);
    }
  }
  return choices;
}

bool SaveSettingsFile(const std::string& path, const std::string& text, std::string& error) {
  std::error_code made;
  // The error is dropped on purpose: a bare file name has no parent folder to make, and if a
  // needed folder is missing, Open fails next and gives the reason.
  fs::create_directories(fs::path(path).parent_path(), made);
  OutputFile file(std::cout);
  if (!file.Open(path)) {
    error = file.error();
    return false;
  }
  file.stream() << text;
  // The save counts only once Commit succeeds, so its result must not be ignored.
  if (!file.Commit()) {
    error = file.error();
    return false;
  }
  return true;
}

}  // namespace corvane::web
