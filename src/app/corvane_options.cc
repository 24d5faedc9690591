// SPDX-License-Identifier: MIT
#include "app/corvane_options.h"

#include "app/sending_options.h"

namespace corvane {
namespace {

constexpr ProgramLine kCorvaneLine{
    kCorvane, "<SongTitlesFile>",
    "Types the disc title and the track titles of SongTitlesFile into a MiniDisc deck, through "
    "the parallel port, an infrared transmitter, a sound card or an IR blaster on the network, "
    "after a preview on the simulated deck."};

OptionTable<CorvaneOptions> Table() {
  return {
      kCorvaneLine,
      Joined(
          Joined(
              Grouped(&CorvaneOptions::run, SendingOptions()),
              {
                  {{"yes", 0, nullptr, "send without asking when the preview warns"},
                   [](CorvaneOptions& o, const char*, std::string&) { o.yes = true; }},
                  {{"quiet", 0, nullptr, "no preview, progress or end report on standard error"},
                   [](CorvaneOptions& o, const char*, std::string&) { o.quiet = true; }},
                  {{"no-transmitter", 0, nullptr,
                    "run in real time with the codes going nowhere, to time a run without a "
                    "deck"},
                   [](CorvaneOptions& o, const char*, std::string&) { o.no_transmitter = true; }},
              }),
          Grouped(&CorvaneOptions::calibration,
                  CalibrationOptions("write the profile found to FILE (by default "
                                     "calibrated.deck in $XDG_CONFIG_HOME/corvane/decks/)")))};
}

}  // namespace

CorvaneOptions ParseCorvaneOptions(const std::vector<std::string>& args) {
  CorvaneOptions options;
  const CommandLineRead read = Table().Read(args, options);
  options.error = read.error;
  options.help = read.help;
  options.version = read.version;
  if (!options.error && !options.help && !options.version && !options.run.print_settings) {
    options.error = CalibrationMistake(options.calibration, read.operands);
  }
  if (!options.help) options.program_args = read.operands;
  return options;
}

CommandLine CorvaneCommandLine() {
  return Table().line();
}

}  // namespace corvane
