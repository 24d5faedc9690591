// SPDX-License-Identifier: MIT
// ReadSettings on a "Corvane.ini" of any bytes, which may also fail to read from a chosen offset
// on. Its console output and the settings it leaves must be those of an independent reading of
// the same lines, and a read error may only cut that output short.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "charset/code_page.h"
#include "driver/settings.h"
#include "driver/settings_file.h"
#include "fuzz_check.h"
#include "platform/conversions.h"
#include "platform/program_exit.h"
#include "platform/sim/simulation.h"
#include "reference_text.h"

namespace {

/// The settings by their key names, as the reference reads them: numbers in decimal, words as
/// the program keeps them.
using Values = std::map<std::string, std::string>;

/// A value of a setting as the reference reads it, from the line upper-cased and as written;
/// nullopt for a value that is an error.
using Parse =
    std::function<std::optional<std::string>(const std::string& upper, const std::string& written)>;

/// A whole number from `low` to `high`, except the values `refused`.
Parse Number(int low, int high, std::set<int> refused = {}) {
  return [=](const std::string& value, const std::string&) -> std::optional<std::string> {
    const corvane::NumberResult n = corvane::TextToNumber(value);
    if (n.error || n.value < low || n.value > high || refused.count(n.value) != 0) {
      return std::nullopt;
    }
    return std::to_string(n.value);
  };
}

/// One of `words`, in any case, as its number.
Parse Word(std::map<std::string, int> words) {
  return [=](const std::string& value, const std::string&) -> std::optional<std::string> {
    for (const auto& [word, number] : words) {
      if (corvane::UpCase(word) == value) return std::to_string(number);
    }
    return std::nullopt;
  };
}

/// A code page by its names, in any case and with or without '-', '_' and spaces, as its
/// number; written down here on its own, apart from the program's table.
std::optional<std::string> CodePageValue(const std::string&, const std::string& written) {
  using namespace corvane;
  static const std::map<std::string, int> names = {
      {"latin2", Latin2},
      {"dos852", Latin2},
      {"cp852", Latin2},
      {"ibm852", Latin2},
      {"852", Latin2},
      {"win1250", Win1250},
      {"windows1250", Win1250},
      {"cp1250", Win1250},
      {"1250", Win1250},
      {"kamenicky", Kamenicky},
      {"kamenick\xC3\xBD", Kamenicky},
      {"kamenick\xC3\x9D", Kamenicky},
      {"keybcs2", Kamenicky},
      {"cp895", Kamenicky},
      {"895", Kamenicky},
      {"utf8", Utf8},
      {"koi8r", Koi8R},
      {"koi8u", Koi8U},
      {"dos437", Dos437},
      {"cp437", Dos437},
      {"ibm437", Dos437},
      {"437", Dos437},
      {"dos850", Dos850},
      {"cp850", Dos850},
      {"ibm850", Dos850},
      {"850", Dos850},
      {"dos866", Dos866},
      {"cp866", Dos866},
      {"ibm866", Dos866},
      {"866", Dos866},
      {"macroman", MacRoman},
      {"macintosh", MacRoman},
      {"mac", MacRoman},
      {"shiftjis", ShiftJis},
      {"sjis", ShiftJis},
      {"cp932", ShiftJis},
      {"windows31j", ShiftJis},
      {"eucjp", EucJp},
      {"gb18030", Gb18030},
      {"gbk", Gb18030},
      {"gb2312", Gb18030},
      {"cp936", Gb18030},
      {"big5", Big5},
      {"cp950", Big5},
      {"euckr", EucKr},
      {"cp949", EucKr},
      {"uhc", EucKr},
      {"utf16le", Utf16Le},
      {"utf16be", Utf16Be},
  };
  std::string folded;
  for (const char c : written) {
    if (c == '-' || c == '_' || c == ' ') continue;
    folded += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  if (const auto found = names.find(folded); found != names.end()) {
    return std::to_string(found->second);
  }
  const int windows[] = {Win1251, Win1252, Win1253, Win1254, Win1255, Win1256, Win1257, Win1258};
  for (int n = 1251; n <= 1258; ++n) {
    const int id = windows[n - 1251];
    for (const std::string prefix : {"win", "windows", "cp", ""}) {
      if (folded == prefix + std::to_string(n)) return std::to_string(id);
    }
  }
  const int iso[] = {Iso8859_1,  Iso8859_2,  Iso8859_3,  Iso8859_4,  Iso8859_5,  Iso8859_6,
                     Iso8859_7,  Iso8859_8,  Iso8859_9,  Iso8859_10, Iso8859_11, -1,
                     Iso8859_13, Iso8859_14, Iso8859_15, Iso8859_16};
  for (int n = 1; n <= 16; ++n) {
    if (iso[n - 1] >= 0 && folded == "iso8859" + std::to_string(n)) {
      return std::to_string(iso[n - 1]);
    }
  }
  return std::nullopt;
}

/// The file's bytes as the settings are read from them: after a UTF-8 mark, or from UTF-16 by
/// its mark (a lone surrogate, or an odd last byte, as U+FFFD).
std::string SettingsText(const std::string& bytes) {
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) return bytes.substr(3);
  const bool little = bytes.rfind("\xFF\xFE", 0) == 0;
  if (!little && bytes.rfind("\xFE\xFF", 0) != 0) return bytes;
  std::string text;
  const auto append = [&text](uint32_t c) {
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else if (c < 0x800) {
      text += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    } else if (c < 0x10000) {
      text += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
               static_cast<char>(0x80 | (c & 0x3F))};
    } else {
      text += {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
               static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
  };
  std::vector<uint32_t> units;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    const auto a = static_cast<uint8_t>(bytes[i]), b = static_cast<uint8_t>(bytes[i + 1]);
    units.push_back(little ? (b << 8 | a) : (a << 8 | b));
  }
  for (size_t i = 0; i < units.size(); ++i) {
    const uint32_t u = units[i];
    const bool lead = u >= 0xD800 && u <= 0xDBFF, trail = u >= 0xDC00 && u <= 0xDFFF;
    if (lead && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      append(0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else {
      append(lead || trail ? 0xFFFD : u);
    }
  }
  if (bytes.size() % 2 != 0) append(0xFFFD);
  return text;
}

/// A network address as written: a host name or IPv4 address, or an IPv6 address in brackets,
/// and perhaps ':' and a port from 1 to 65535.
std::optional<std::string> AddressValue(const std::string&, const std::string& written) {
  static const std::regex address(R"(^([A-Za-z0-9._-]+|\[[A-Za-z0-9._:%-]+\])(:([0-9]{1,5}))?$)");
  std::smatch match;
  if (!std::regex_match(written, match, address)) return std::nullopt;
  if (match[3].matched) {
    const int port = std::stoi(match[3].str());
    if (port < 1 || port > 65535) return std::nullopt;
  }
  return written;
}

/// The Transmitter value: the words alone in any case ("tasmota", "mqtt" and "irtoy" only with
/// their device); the words that take a device with ':' and one, the word in lower case and the
/// device as written, a network address for the blasters on the network; or anything else with a
/// '/' as written.
std::optional<std::string> TransmitterValue(const std::string& upper, const std::string& written) {
  for (const std::string word : {"parport", "lirc", "audio", "broadlink"}) {
    if (upper == corvane::UpCase(word)) return word;
  }
  for (const std::string word : {"audio", "broadlink", "tasmota", "mqtt", "irtoy"}) {
    const std::string prefix = corvane::UpCase(word) + ":";
    if (upper.size() > prefix.size() && upper.compare(0, prefix.size(), prefix) == 0) {
      const std::string device = written.substr(prefix.size());
      const bool network = word == "broadlink" || word == "tasmota";
      if (network && !AddressValue(device, device)) break;  // then perhaps a path
      return word + ":" + device;
    }
  }
  if (written.find('/') == std::string::npos) return std::nullopt;
  return written;
}

/// Any text as written; `empty_too`: the empty text as well.
Parse Text(bool empty_too) {
  return [=](const std::string&, const std::string& written) -> std::optional<std::string> {
    if (written.empty() && !empty_too) return std::nullopt;
    return written;
  };
}

/// Every setting the program takes: its key, its default, the values it accepts and where the
/// program keeps it. A new setting is one more row.
struct Key {
  std::string name;
  std::string default_value;
  Parse parse;
  std::function<std::string(const corvane::Settings&)> field;
};

/// A number field of the settings (or of a part they are made of), in decimal.
template <typename Owner, typename Field>
std::function<std::string(const corvane::Settings&)> Decimal(Field Owner::*field) {
  return [field](const corvane::Settings& s) { return std::to_string(+(s.*field)); };
}

const std::vector<Key>& Keys() {
  using corvane::Settings;
  const Parse delay = Number(0, 65535);
  static const std::vector<Key> keys = {
      {"CSCodePage", "1", CodePageValue, Decimal(&Settings::CSCodePage)},
      // The PC's own ports (interrupt controller, timer) are no parallel port.
      {"PortLPT", "888", Number(0, 65535, {0x20, 0x40, 0x43}), Decimal(&Settings::PortLPT)},
      {"UseKeybRemoteCodes", "1", Number(0, 1), Decimal(&Settings::UseKeybRemoteCodes)},
      {"CommandDelay", "65", delay, Decimal(&Settings::CommandDelay)},
      {"StopDelay", "0", delay, Decimal(&Settings::StopDelay)},
      {"SelectTrackDelay", "0", delay, Decimal(&Settings::SelectTrackDelay)},
      {"SetNameModeDelay", "250", delay, Decimal(&Settings::SetNameModeDelay)},
      {"ReSetNameModeDelay", "0", delay, Decimal(&Settings::ReSetNameModeDelay)},
      {"ChangeTitleModeDelay", "860", delay, Decimal(&Settings::ChangeTitleModeDelay)},
      {"IrCarrier", "40000", Number(0, 65535), Decimal(&Settings::IrCarrier)},
      {"Transmitter", "parport", TransmitterValue,
       [](const Settings& s) { return s.Transmitter.text; }},
      {"BroadlinkDiscovery", "255.255.255.255", AddressValue,
       [](const Settings& s) { return s.BroadlinkDiscovery; }},
      {"TasmotaUser", "admin", Text(false), [](const Settings& s) { return s.TasmotaUser; }},
      {"TasmotaPassword", "", Text(true), [](const Settings& s) { return s.TasmotaPassword; }},
      {"MqttUser", "", Text(true), [](const Settings& s) { return s.MqttUser; }},
      {"MqttPassword", "", Text(true), [](const Settings& s) { return s.MqttPassword; }},
      {"MqttTls", "0", Number(0, 1), Decimal(&Settings::MqttTls)},
      {"Deck", "", Text(true), [](const Settings& s) { return s.Deck; }},
      {"Timing", "0", Word({{"dos", 0}, {"deck", 1}}), Decimal(&Settings::Timing)},
  };
  return keys;
}

Values Defaults() {
  Values values;
  for (const Key& key : Keys()) values[key.name] = key.default_value;
  return values;
}

Values ValuesOf(const corvane::Settings& s) {
  Values values;
  for (const Key& key : Keys()) values[key.name] = key.field(s);
  return values;
}

/// One setting line, trimmed, and the same upper-cased; false for a line that is an error.
bool ApplyLine(const std::string& written, const std::string& line, Values& values) {
  const size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  const std::string name = reference::Trim(line.substr(0, eq));
  const std::string value = reference::Trim(line.substr(eq + 1));
  for (const Key& key : Keys()) {
    if (corvane::UpCase(key.name) != name) continue;
    const std::optional<std::string> parsed =
        key.parse(value, reference::Trim(written.substr(eq + 1)));
    if (parsed) values[key.name] = *parsed;
    return parsed.has_value();
  }
  return false;
}

/// The settings file's rule restated: the console output it gives, and the values it leaves.
std::string ReferenceRead(const std::string& bytes, Values& values) {
  std::string console;
  const std::vector<std::string> lines = reference::Lines(SettingsText(bytes));
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string written = reference::Trim(lines[i]);
    const std::string line = corvane::UpCase(written);
    if (line.empty() || line[0] == ';') continue;
    if (!ApplyLine(written, line, values)) {
      console += "Error in ini file - on line: " + std::to_string(i + 1) + "\n";
    }
  }
  if (!console.empty()) console += std::string(79, '-') + "\n";
  return console;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const bool fail = input.ConsumeBool();
  const long fail_after = fail ? input.ConsumeIntegralInRange<long>(0, 1 << 16) : -1;
  const std::string bytes = input.ConsumeRemainingBytesAsString();

  corvane::Simulation sim;
  sim.AddFile(std::string(corvane::kSettingsFileName), bytes, fail_after);
  corvane::Settings got;
  bool failed = false;
  try {
    corvane::ReadSettings(sim.dos(), got);
  } catch (const corvane::RunTimeError& e) {
    FUZZ_CHECK(e.fault == corvane::Fault::kReadError);
    failed = true;
  }

  Values want = Defaults();
  const std::string want_console = ReferenceRead(bytes, want);
  if (!failed) {
    FUZZ_CHECK(sim.console() == want_console);
    FUZZ_CHECK(ValuesOf(got) == want);
    return 0;
  }
  FUZZ_CHECK(fail_after <= static_cast<long>(bytes.size()));
  FUZZ_CHECK(want_console.compare(0, sim.console().size(), sim.console()) == 0);
  return 0;
}
