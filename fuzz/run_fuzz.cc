// SPDX-License-Identifier: MIT
// A whole simulated run on any settings file and titles file, with the virtual deck on the
// port and, when the input asks for it, Esc pressed at a chosen time. The run must end with an
// exit code of its own, never by an exception, and leave the PC as it found it: vector 8 back,
// the timer at its old rate, interrupts on, the port at rest. On the deck's port every frame
// must arrive whole.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "deck/virtual_deck.h"
#include "driver/program.h"
#include "driver/settings.h"
#include "driver/settings_file.h"
#include "fuzz_check.h"
#include "platform/program_exit.h"
#include "platform/sim/simulation.h"
#include "transmit/sim/transmitter_twins.h"

namespace {

using corvane::Simulation;

/// The titles file is kept short, so that one run plays at most a few hundred codes.
constexpr size_t kMaxTitlesBytes = 384;
constexpr size_t kMaxSettingsBytes = 256;

/// The settings the run works with, read once more on a simulation of its own.
corvane::Settings SettingsOf(const std::string& ini) {
  Simulation sim;
  sim.AddFile(std::string(corvane::kSettingsFileName), ini);
  corvane::Settings settings;
  corvane::ReadSettings(sim.dos(), settings);
  return settings;
}

/// The last value written to `port`, or 0 when there was none.
uint8_t LastWrite(const Simulation& sim, uint16_t port) {
  const std::vector<corvane::PortWrite>& log = sim.port_log();
  for (auto it = log.rbegin(); it != log.rend(); ++it) {
    if (it->port == port) return it->value;
  }
  return 0;
}

std::vector<std::string> Args(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange(0, 7)) {
    case 0:
      return {};
    case 1:
      return {"titles.txt", "more"};
    case 2:
      return {"missing.txt"};
    default:
      return {"titles.txt"};
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const std::vector<std::string> args = Args(input);
  const bool press_esc = input.ConsumeBool();
  const corvane::MachineTime esc_at =
      input.ConsumeIntegralInRange<corvane::MachineTime>(0, corvane::Ms(20000));
  const std::string ini = input.ConsumeRandomLengthString(kMaxSettingsBytes);
  const std::string titles = input.ConsumeBytesAsString(kMaxTitlesBytes);

  Simulation sim(args);
  corvane::UseTransmitterTwins(sim);
  sim.AddFile(std::string(corvane::kSettingsFileName), ini);
  sim.AddFile("titles.txt", titles);
  if (press_esc) sim.ScriptKey(esc_at, corvane::Dos::kEsc);
  corvane::deck::VirtualDeck deck;
  const uint16_t deck_port = corvane::Settings{}.PortLPT;
  sim.AttachDevice(deck_port, &deck);
  const corvane::InterruptVector vector8 = sim.pc().GetVector(8);
  const uint32_t divisor = sim.core().timer_state().divisor;

  std::ostringstream err;
  corvane::RunObserver no_observer;
  const int exit_code = corvane::RunCorvane(sim.dos(), sim.pc(), err, no_observer);
  deck.Finish(sim.now());

  FUZZ_CHECK(exit_code == 0 || exit_code == static_cast<int>(corvane::Fault::kRangeError));
  // stderr also says more of a settings file's faults; a run-time error is there when the run
  // failed, and only then. It begins a line: a message may quote a settings line that holds the
  // same words.
  const std::string said = "\n" + err.str();
  FUZZ_CHECK((said.find("\ncorvane: run-time error: ") != std::string::npos) == (exit_code != 0));
  FUZZ_CHECK(sim.pc().GetVector(8) == vector8);
  FUZZ_CHECK(sim.core().timer_state().divisor == divisor);
  FUZZ_CHECK(sim.core().interrupts_enabled());
  const corvane::Settings settings = SettingsOf(ini);
  FUZZ_CHECK(LastWrite(sim, settings.PortLPT) == 0);
  if (settings.PortLPT == deck_port) FUZZ_CHECK(deck.damaged_frames() == 0);
  return 0;
}
