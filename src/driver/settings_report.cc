// SPDX-License-Identifier: MIT
#include "driver/settings_report.h"

#include <optional>
#include <string_view>

#include "platform/conversions.h"
#include "remote/transmitter.h"

namespace corvane {

namespace {

constexpr size_t kValueColumn = 28;

struct Shown {
  std::string_view key;
  std::string value;
};

std::vector<Shown> Values(const Settings& s) {
  const auto number = [](uint16_t n) { return NumberToText(n); };
  return {
      {"CSCodePage", CodePageName(static_cast<CodePageId>(s.CSCodePage))},
      {"PortLPT", number(s.PortLPT)},
      {"Transmitter", s.Transmitter},
      {"IrCarrier", number(s.IrCarrier)},
      {"BroadlinkDiscovery", s.BroadlinkDiscovery},
      {"TasmotaUser", s.TasmotaUser},
      // The password is the user's secret: whether there is one, never what it is.
      {"TasmotaPassword", s.TasmotaPassword.empty() ? "" : "********"},
      {"UseKeybRemoteCodes", s.UseKeybRemoteCodes ? "1" : "0"},
      {"CommandDelay", number(s.CommandDelay)},
      {"StopDelay", number(s.StopDelay)},
      {"SelectTrackDelay", number(s.SelectTrackDelay)},
      {"SetNameModeDelay", number(s.SetNameModeDelay)},
      {"ReSetNameModeDelay", number(s.ReSetNameModeDelay)},
      {"ChangeTitleModeDelay", number(s.ChangeTitleModeDelay)},
      {"Deck", s.Deck},
      {"Timing", s.Timing == TimingDeck ? "deck" : "dos"},
  };
}

std::string Origin(std::string_view key, const SettingsSource& source) {
  const auto option = source.options.find(UpCase(std::string(key)));
  if (option != source.options.end()) return "option " + option->second;
  const auto it = source.lines.find(UpCase(std::string(key)));
  if (it != source.lines.end()) return source.file + ", line " + NumberToText(it->second);
  if (key == "CSCodePage") return "default (a titles file in UTF-8 is read as UTF-8)";
  if (key == "Deck") return "default (the deck the DOS program was written for)";
  return "default";
}

/// What the Transmitter setting sends through, where its row names a device: " (the sound card
/// hw:1)".
std::string Device(std::string_view key, const Settings& settings) {
  if (key != "Transmitter") return {};
  const std::string device = TransmitterDescription(settings);
  return device.empty() ? "" : " (" + device + ")";
}

}  // namespace

std::vector<std::string> SettingsInForce(const Settings& settings, const SettingsSource& source) {
  std::vector<std::string> lines;
  for (const Shown& shown : Values(settings)) {
    std::string line = std::string(shown.key) + "=" + shown.value;
    line.resize(std::max(line.size() + 1, kValueColumn), ' ');
    lines.push_back(line + Origin(shown.key, source) + Device(shown.key, settings));
  }
  return lines;
}

}  // namespace corvane
