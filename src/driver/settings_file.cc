// SPDX-License-Identifier: MIT
#include "driver/settings_file.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "driver/separator.h"
#include "driver/text_spaces.h"
#include "platform/conversions.h"
#include "platform/pc.h"
#include "platform/transmitters.h"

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

bool SetNumber(std::string_view key, uint16_t number, Settings& settings) {
  if (key == "USEKEYBREMOTECODES") {
    if (number > 1) return false;
    settings.UseKeybRemoteCodes = number == 1;
    return true;
  }
  // The PC's own ports: no parallel port sits there, and the codes would reprogram the timer.
  if (key == "PORTLPT" && Pc::IsSystemPort(number)) return false;
  for (const NumberKey& entry : kNumberKeys) {
    if (key == entry.key) {
      settings.*entry.field = number;
      return true;
    }
  }
  return false;
}

/// The key of a setting line: the text before its first '=', trimmed.
std::string KeyOf(std::string_view line) {
  return TrimSpaces(line.substr(0, line.find('=')));
}

/// Applies one setting line, trimmed and upper-cased, that is no comment; `as_written` is the
/// same line before upper-casing, for a value whose case counts. False for a bad line, which
/// changes nothing.
bool ApplySetting(std::string_view line, std::string_view as_written, Settings& settings) {
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  const std::string key = KeyOf(line);
  const std::string value = TrimSpaces(line.substr(equals + 1));
  if (key == "CSCODEPAGE") return SetCodePage(value, settings);
  if (key == "TRANSMITTER")
    return SetTransmitter(TrimSpaces(as_written.substr(equals + 1)), settings);
  const NumberResult number = TextToNumber(value);
  if (key.empty() || number.error || number.value < 0 || number.value > 65535) return false;
  return SetNumber(key, static_cast<uint16_t>(number.value), settings);
}

void ReportMissingFile(Dos& dos) {
  dos.Write("Warning: Ini file \"");
  dos.Write(kSettingsFileName);
  dos.Write("\" not found - using default values.");
  dos.WriteLn();
  WriteSeparator(dos);
}

void ReportBadLine(Dos& dos, int line_number) {
  dos.Write("Error in ini file - on line: ");
  dos.WriteNumber(line_number, 0);
  dos.WriteLn();
}

/// The settings file of the current directory in any case of its name, else the user's.
std::unique_ptr<TextFile> OpenSettings(Dos& dos, std::string& name) {
  if (auto here = dos.OpenTextIgnoringCase(std::string(kSettingsFileName), &name)) return here;
  name = UserSettingsPath(dos);
  if (name.empty()) return nullptr;
  return dos.OpenText(name);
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

void ReadSettings(Dos& dos, Settings& settings, SettingsSource* source) {
  std::string name;
  const std::unique_ptr<TextFile> file = OpenSettings(dos, name);
  if (!file) {
    ReportMissingFile(dos);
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
    if (!ApplySetting(line, as_written, settings)) {
      ReportBadLine(dos, line_number);
      any_error = true;
    } else if (source) {
      source->lines[KeyOf(line)] = line_number;
    }
  }
  if (any_error) WriteSeparator(dos);
}

}  // namespace corvane
