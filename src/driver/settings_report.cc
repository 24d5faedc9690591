// SPDX-License-Identifier: MIT
#include "driver/settings_report.h"

#include <algorithm>
#include <string_view>

#include "driver/settings_table.h"
#include "platform/conversions.h"

namespace corvane {

namespace {

constexpr size_t kValueColumn = 28;

std::string Origin(const SettingRow& row, const SettingsSource& source) {
  const std::string key = UpCase(row.key);
  const auto option = source.options.find(key);
  if (option != source.options.end()) return "option " + option->second;
  const auto it = source.lines.find(key);
  if (it != source.lines.end()) return source.file + ", line " + NumberToText(it->second);
  if (!row.default_note.empty()) return "default (" + std::string(row.default_note) + ")";
  return "default";
}

/// What the value names, where its row says: " (the sound card hw:1)".
std::string Named(const SettingRow& row, const Settings& settings) {
  const std::string named = row.names ? row.names(settings) : "";
  return named.empty() ? "" : " (" + named + ")";
}

}  // namespace

std::vector<std::string> SettingsInForce(const Settings& settings, const SettingsSource& source) {
  std::vector<std::string> lines;
  for (const SettingRow& row : SettingRows()) {
    std::string line = std::string(row.key) + "=" + ShownSetting(row, settings);
    line.resize(std::max(line.size() + 1, kValueColumn), ' ');
    lines.push_back(line + Origin(row, source) + Named(row, settings));
  }
  return lines;
}

}  // namespace corvane
