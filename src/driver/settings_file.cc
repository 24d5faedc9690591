// SPDX-License-Identifier: MIT
#include "driver/settings_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "driver/separator.h"
#include "driver/text_spaces.h"
#include "platform/conversions.h"
#include "platform/pc.h"
#include "platform/program_voice.h"
#include "transmit/network_address.h"
#include "transmit/transmitters.h"

namespace corvane {

namespace {

struct CodePageWord {
  std::string_view word;  // upper case, as the line is compared after upper-casing
  CodePageId id;
};

constexpr CodePageWord kCodePageWords[] = {{"LATIN2", Latin2},
                                           {"KAMENICKY", Kamenicky},
                                           {"WIN1250", Win1250},
                                           {"UTF8", Utf8},
                                           {"UTF-8", Utf8}};

struct NumberKey {
  std::string_view key;  // upper case
  uint16_t Settings::*field;
};

constexpr NumberKey kNumberKeys[] = {
    {"PORTLPT", &Settings::PortLPT},
    {"COMMANDDELAY", &Settings::CommandDelay},
    {"STOPDELAY", &Settings::StopDelay},
    {"SELECTTRACKDELAY", &Settings::SelectTrackDelay},
    {"SETNAMEMODEDELAY", &Settings::SetNameModeDelay},
    {"RESETNAMEMODEDELAY", &Settings::ReSetNameModeDelay},
    {"CHANGETITLEMODEDELAY", &Settings::ChangeTitleModeDelay},
    {"IRCARRIER", &Settings::IrCarrier},
};

bool SetCodePage(std::string_view value, Settings& settings) {
  for (const CodePageWord& page : kCodePageWords) {
    if (value == page.word) {
      settings.CSCodePage = page.id;
      return true;
    }
  }
  return false;
}

/// `value` as written, case kept: a transmitter of the table, its word in any case, or a path.
bool SetTransmitter(const std::string& value, Settings& settings) {
  const std::optional<TransmitterChoice> choice = ParseTransmitter(value);
  if (!choice) return false;
  settings.Transmitter = choice->text;
  return true;
}

/// The text settings other than the transmitter, each as written, case kept, and why a value is
/// none of theirs (empty when it is one): a network address, a name, any password or none.
struct TextKey {
  std::string_view key;  // upper case
  std::string Settings::*field;
  std::string (*bad)(const std::string& value);
};

constexpr TextKey kTextKeys[] = {
    {"BROADLINKDISCOVERY", &Settings::BroadlinkDiscovery,
     [](const std::string& v) -> std::string {
       if (ParseNetworkAddress(v, 80)) return {};
       return "BroadlinkDiscovery is a host or an address, and perhaps :PORT, not \"" + v + "\"";
     }},
    {"TASMOTAUSER", &Settings::TasmotaUser,
     [](const std::string& v) -> std::string {
       return v.empty() ? "no value after the \"=\"" : "";
     }},
    {"TASMOTAPASSWORD", &Settings::TasmotaPassword,
     [](const std::string&) -> std::string { return {}; }},
};

/// Why `value` does not fit the text setting `key` (empty when it is stored); nullopt for a key
/// that is none of kTextKeys.
std::optional<std::string> SetText(std::string_view key, const std::string& value,
                                   Settings& settings) {
  for (const TextKey& entry : kTextKeys) {
    if (key != entry.key) continue;
    std::string why = entry.bad(value);
    if (why.empty()) settings.*entry.field = value;
    return why;
  }
  return std::nullopt;
}

bool IsKnownKey(std::string_view key) {
  if (key == "CSCODEPAGE" || key == "TRANSMITTER" || key == "USEKEYBREMOTECODES") return true;
  if (std::any_of(std::begin(kTextKeys), std::end(kTextKeys),
                  [key](const TextKey& entry) { return entry.key == key; })) {
    return true;
  }
  return std::any_of(std::begin(kNumberKeys), std::end(kNumberKeys),
                     [key](const NumberKey& entry) { return entry.key == key; });
}

/// Why `number` does not fit `key`'s field; empty when it is stored there.
std::string SetNumber(std::string_view key, uint16_t number, Settings& settings) {
  if (key == "USEKEYBREMOTECODES") {
    if (number > 1) return "UseKeybRemoteCodes is 0 or 1, not " + NumberToText(number);
    settings.UseKeybRemoteCodes = number == 1;
    return {};
  }
  // The PC's own ports: no parallel port sits there, and the codes would reprogram the timer.
  if (key == "PORTLPT" && Pc::IsSystemPort(number)) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "$%X", number);
    return std::string("PortLPT ") + hex +
           " is a port of the PC's own timer or interrupt controller, where no parallel port sits";
  }
  for (const NumberKey& entry : kNumberKeys) {
    if (key == entry.key) settings.*entry.field = number;
  }
  return {};
}

/// The key of a setting line: the text before its first '=', trimmed.
std::string KeyOf(std::string_view line) {
  return TrimSpaces(line.substr(0, line.find('=')));
}

/// Why the value of a number setting is none; `value` as written.
std::string NoNumber(const std::string& value, const NumberResult& number) {
  if (value.empty()) return "no value after the \"=\"";
  if (!number.error) return "the value " + value + " is out of range: 0 to 65535";
  return "the value \"" + value + "\" is not a number";
}

/// Applies one setting line, trimmed and upper-cased, that is no comment; `as_written` is the
/// same line before upper-casing, for a value whose case counts and for the messages. Returns
/// why a bad line is bad, which changes nothing; empty for a good line.
std::string ApplySetting(std::string_view line, std::string_view as_written, Settings& settings) {
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return "no \"=\" between a key and its value";
  const std::string key = KeyOf(line);
  const std::string value = TrimSpaces(line.substr(equals + 1));
  const std::string value_as_written = TrimSpaces(as_written.substr(equals + 1));
  if (key.empty()) return "no key before the \"=\"";
  if (!IsKnownKey(key)) return "no setting is named \"" + KeyOf(as_written) + "\"";
  if (key == "CSCODEPAGE") {
    if (SetCodePage(value, settings)) return {};
    return "CSCodePage is Latin2, Win1250, Kamenicky or UTF8, not \"" + value_as_written + "\"";
  }
  if (key == "TRANSMITTER") {
    if (SetTransmitter(value_as_written, settings)) return {};
    return "Transmitter is " + TransmitterChoices() + ", not \"" + value_as_written + "\"";
  }
  if (std::optional<std::string> why = SetText(key, value_as_written, settings)) return *why;
  const NumberResult number = TextToNumber(value);
  if (number.error || number.value < 0 || number.value > 65535) {
    return NoNumber(value_as_written, number);
  }
  return SetNumber(key, static_cast<uint16_t>(number.value), settings);
}

/// Why a bad line is bad, for stderr: a comment after a value that would be good without it is
/// named as such, since other formats allow one there.
std::string WhyBad(std::string_view line, std::string_view as_written, const std::string& why) {
  const size_t comment = line.find(';');
  if (comment == std::string_view::npos) return why;
  Settings scratch;
  const std::string before = TrimSpaces(line.substr(0, comment));
  if (!ApplySetting(before, TrimSpaces(as_written.substr(0, comment)), scratch).empty()) {
    return why;
  }
  return "a comment after the value (\"" + TrimSpaces(as_written.substr(comment)) +
         "\"), which a settings line does not take: put it on a line of its own";
}

/// Where the settings file was looked for, for stderr.
std::string WhereLooked(const Dos& dos) {
  const std::string here =
      std::string(kSettingsFileName) + " (in any case of its letters) in the current folder";
  const std::string user = UserSettingsPath(dos);
  if (user.empty()) return here + "; with neither XDG_CONFIG_HOME nor HOME set, no config folder";
  return here + " and for " + user;
}

void ReportMissingFile(Dos& dos, std::ostream* notes) {
  dos.Write("Warning: Ini file \"");
  dos.Write(kSettingsFileName);
  dos.Write("\" not found - using default values.");
  dos.WriteLn();
  if (notes) kCorvane.Say(*notes, "no settings file: looked for " + WhereLooked(dos));
  WriteSeparator(dos);
}

void ReportBadLine(Dos& dos, int line_number) {
  dos.Write("Error in ini file - on line: ");
  dos.WriteNumber(line_number, 0);
  dos.WriteLn();
}

/// The settings file of the current directory in any case of its name, else the user's. A file
/// of the current directory that hides the user's is told on `notes`. When none opens,
/// `unreadable` names the first that is there but cannot be opened.
std::unique_ptr<TextFile> OpenSettings(Dos& dos, std::string& name, std::ostream* notes,
                                       std::string& unreadable) {
  const std::string user = UserSettingsPath(dos);
  if (auto here = dos.OpenTextIgnoringCase(std::string(kSettingsFileName), &name, &unreadable)) {
    if (notes && !user.empty() && dos.OpenText(user)) {
      kCorvane.Say(*notes,
                   "settings from " + name + " in the current folder; " + user + " is not read");
    }
    return here;
  }
  name = user;
  if (name.empty()) return nullptr;
  std::unique_ptr<TextFile> file = dos.OpenText(name);
  if (!file && unreadable.empty() && !dos.OpenProblem(name).empty()) unreadable = name;
  return file;
}

}  // namespace

std::string UserSettingsPath(const Dos& dos) {
  std::string folder = dos.GetEnv("XDG_CONFIG_HOME");
  if (folder.empty() || folder.front() != '/') {
    const std::string home = dos.GetEnv("HOME");
    if (home.empty()) return {};
    folder = home + "/.config";
  }
  return folder + "/corvane/" + std::string(kSettingsFileName);
}

std::string SettingKeyOf(std::string_view line) {
  const std::string upper = UpCase(TrimSpaces(line));
  if (upper.empty() || upper.front() == ';' || upper.find('=') == std::string::npos) return {};
  return KeyOf(upper);
}

void ReadSettings(Dos& dos, Settings& settings, SettingsSource* source, std::ostream* notes) {
  std::string name, unreadable;
  const std::unique_ptr<TextFile> file = OpenSettings(dos, name, notes, unreadable);
  if (!file) {
    // A file that is there but cannot be read is named with its cause by the caller instead.
    ReportMissingFile(dos, unreadable.empty() ? notes : nullptr);
    if (source && !unreadable.empty()) {
      source->unreadable = unreadable;
      source->unreadable_why = dos.OpenProblem(unreadable);
    }
    return;
  }
  if (source) source->file = name;
  bool any_error = false;
  int line_number = 0;
  while (!file->Eof()) {
    const std::string as_written = TrimSpaces(file->ReadLine());
    const std::string line = UpCase(as_written);
    ++line_number;
    if (line.empty() || line.front() == ';') continue;
    if (const std::string why = ApplySetting(line, as_written, settings); !why.empty()) {
      ReportBadLine(dos, line_number);
      if (notes) {
        kCorvane.Say(*notes, name + ": line " + std::to_string(line_number) + ": " +
                                 WhyBad(line, as_written, why));
      }
      any_error = true;
    } else if (source) {
      source->lines[KeyOf(line)] = line_number;
    }
  }
  if (any_error) WriteSeparator(dos);
}

}  // namespace corvane
