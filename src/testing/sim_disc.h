// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <sstream>
#include <string>

#include "app/sim_run.h"
#include "app/sim_vcd.h"

namespace corvane::test {

/// The titles file "titles.txt" and the settings file, both in memory.
inline SimSetup TitlesAndSettings(const std::string& titles, const std::string& ini) {
  return [=](Simulation& sim) {
    sim.AddFile("titles.txt", titles);
    sim.AddFile("Corvane.ini", ini);
  };
}

/// A run of `corvane titles.txt` on the virtual deck; it must report no run-time error.
inline SimRun SimulateDisc(const std::string& titles, const std::string& ini,
                           std::ostream* vcd = nullptr) {
  std::ostringstream err;
  std::optional<VcdWatch> waveform;
  if (vcd) waveform.emplace(*vcd);
  SimRun run = RunOnVirtualDeck({"titles.txt"}, err, waveform ? &*waveform : nullptr,
                                TitlesAndSettings(titles, ini));
  EXPECT_EQ(err.str().find("run-time error"), std::string::npos) << err.str();
  return run;
}

}  // namespace corvane::test
