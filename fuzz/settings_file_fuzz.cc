// ReadSettings on a "Corvane.ini" of any bytes, which may also fail to read from a chosen offset
// on. Its console output and the settings it leaves must be those of an independent reading of
// the same lines, and a read error may only cut that output short.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "driver/settings.h"
#include "driver/settings_file.h"
#include "fuzz_check.h"
#include "platform/conversions.h"
#include "platform/program_exit.h"
#include "platform/sim/simulation.h"
#include "reference_text.h"

namespace {

/// The settings by their key names, as the reference reads them.
using Values = std::map<std::string, int>;

Values Defaults() {
  return {{"CSCodePage", 1},         {"PortLPT", 888},          {"UseKeybRemoteCodes", 1},
          {"CommandDelay", 65},      {"StopDelay", 0},          {"SelectTrackDelay", 0},
          {"SetNameModeDelay", 250}, {"ReSetNameModeDelay", 0}, {"ChangeTitleModeDelay", 860},
          {"IrCarrier", 40000}};
}

Values ValuesOf(const corvane::Settings& s) {
  return {{"CSCodePage", s.CSCodePage},
          {"PortLPT", s.PortLPT},
          {"UseKeybRemoteCodes", s.UseKeybRemoteCodes ? 1 : 0},
          {"CommandDelay", s.CommandDelay},
          {"StopDelay", s.StopDelay},
          {"SelectTrackDelay", s.SelectTrackDelay},
          {"SetNameModeDelay", s.SetNameModeDelay},
          {"ReSetNameModeDelay", s.ReSetNameModeDelay},
          {"ChangeTitleModeDelay", s.ChangeTitleModeDelay},
          {"IrCarrier", s.IrCarrier}};
}

/// The Transmitter value as written: the two words in any case, or anything with a '/'.
bool ApplyTransmitter(const std::string& value, std::string& transmitter) {
  for (const std::string word : {"parport", "lirc"}) {
    if (corvane::UpCase(value) == corvane::UpCase(word)) {
      transmitter = word;
      return true;
    }
  }
  if (value.find('/') == std::string::npos) return false;
  transmitter = value;
  return true;
}

bool ApplyCodePage(const std::string& value, Values& values) {
  const std::vector<std::pair<std::string, int>> pages = {
      {"Latin2", 0}, {"Win1250", 1}, {"Kamenicky", 2}, {"UTF8", 4}, {"UTF-8", 4}};
  for (const auto& [word, id] : pages) {
    if (corvane::UpCase(word) == value) {
      values["CSCodePage"] = id;
      return true;
    }
  }
  return false;
}

/// One setting line, trimmed, and the same upper-cased; false for a line that is an error.
bool ApplyLine(const std::string& written, const std::string& line, Values& values,
               std::string& transmitter) {
  const size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  const std::string key = reference::Trim(line.substr(0, eq));
  const std::string value = reference::Trim(line.substr(eq + 1));
  if (key == "CSCODEPAGE") return ApplyCodePage(value, values);
  if (key == "TRANSMITTER")
    return ApplyTransmitter(reference::Trim(written.substr(eq + 1)), transmitter);
  const corvane::NumberResult n = corvane::TextToNumber(value);
  if (n.error || n.value < 0 || n.value > 65535) return false;
  for (auto& [name, stored] : values) {
    if (name == "CSCodePage" || corvane::UpCase(name) != key) continue;
    if (name == "UseKeybRemoteCodes" && n.value > 1) return false;
    stored = n.value;
    return true;
  }
  return false;
}

/// The settings file's rule restated: the console output it gives, and the values it leaves.
std::string ReferenceRead(const std::string& bytes, Values& values, std::string& transmitter) {
  std::string console;
  const std::vector<std::string> lines = reference::Lines(bytes);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string written = reference::Trim(lines[i]);
    const std::string line = corvane::UpCase(written);
    if (line.empty() || line[0] == ';') continue;
    if (!ApplyLine(written, line, values, transmitter)) {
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
  std::string want_transmitter = "parport";
  const std::string want_console = ReferenceRead(bytes, want, want_transmitter);
  if (!failed) {
    FUZZ_CHECK(sim.console() == want_console);
    FUZZ_CHECK(ValuesOf(got) == want);
    FUZZ_CHECK(got.Transmitter == want_transmitter);
    return 0;
  }
  FUZZ_CHECK(fail_after <= static_cast<long>(bytes.size()));
  FUZZ_CHECK(want_console.compare(0, sim.console().size(), sim.console()) == 0);
  return 0;
}
