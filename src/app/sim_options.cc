// SPDX-License-Identifier: MIT
#include "app/sim_options.h"

#include <cstdio>
#include <iterator>
#include <utility>
#include <vector>

#include "app/sending_options.h"
#include "cli/output_file.h"

namespace corvane {
namespace {

constexpr ProgramLine kSimLine{
    kCorvaneSim, "<SongTitlesFile>",
    "Runs corvane on a simulated PC with a virtual MiniDisc deck on its parallel port and tells "
    "what the deck will show, how long sending takes and what will go wrong."};

constexpr double kLongestStallMs = 10000;

OptionTable<SimOptions> Table() {
  return {
      kSimLine,
      Joined(
          Joined(Grouped(&SimOptions::run, SendingOptions()),
                 {
                     {StrictlyValued("vcd", "FILE",
                                     "write the port in simulated time as a value change dump"),
                      [](SimOptions& o, const char* value, std::string&) { o.vcd = value; }},
                     {StrictlyValued("json", "FILE", "write the report as JSON"),
                      [](SimOptions& o, const char* value, std::string&) { o.json = value; }},
                     {StrictlyValued("wav", "FILE",
                                     "write the run as sound for two infrared LEDs on a jack"),
                      [](SimOptions& o, const char* value, std::string&) { o.wav = value; }},
                     {StrictlyValued("stall", "CODE:MS[@TICK]",
                                     "stall the machine MS ms in the CODE-th play; repeatable"),
                      [](SimOptions& o, const char* value, std::string& wrong) {
                        const std::optional<SimStall> stall = ParseStall(value);
                        if (stall) {
                          o.stalls.push_back(*stall);
                        } else {
                          wrong =
                              "not CODE:MS or CODE:MS@TICK, with CODE and TICK from 1 and MS "
                              "above 0 and at most " +
                              std::to_string(static_cast<int>(kLongestStallMs));
                        }
                      }},
                     {StrictlyValued("deck-truth", "FILE",
                                     "the virtual deck plays the deck profile FILE"),
                      [](SimOptions& o, const char* value, std::string&) { o.deck_truth = value; }},
                 }),
          Grouped(&SimOptions::calibration,
                  CalibrationOptions("write the profile the calibration finds to FILE (by "
                                     "default standard output)")))};
}

std::optional<std::string> CheckOperands(const SimOptions& options) {
  if (options.help || options.version || options.run.print_settings || options.run.list_decks) {
    return std::nullopt;
  }
  if (const auto mistake = CalibrationMistake(options.calibration, options.program_args)) {
    return mistake;
  }
  if (options.calibration.calibrate) return std::nullopt;
  const std::pair<const char*, const std::optional<std::string>*> outputs[] = {
      {"--vcd", &options.vcd}, {"--json", &options.json}, {"--wav", &options.wav}};
  std::vector<std::string> standard;
  for (const auto& [name, path] : outputs) {
    if (*path && NamesStandardOutput(**path)) standard.push_back(name);
  }
  if (standard.size() > 1) {
    std::string names = standard[0];
    for (size_t i = 1; i < standard.size(); ++i) {
      names += (i + 1 == standard.size() ? " and " : ", ") + standard[i];
    }
    return "only one of " + names + " can be standard output";
  }
  // Two outputs of one file would lose one of them, whatever paths name it.
  for (size_t i = 0; i < std::size(outputs); ++i) {
    for (size_t j = i + 1; j < std::size(outputs); ++j) {
      const std::optional<std::string>& a = *outputs[i].second;
      const std::optional<std::string>& b = *outputs[j].second;
      if (a && b && NameOneFile(*a, *b)) {
        return std::string(outputs[i].first) + " " + *a + " and " + outputs[j].first + " " + *b +
               " name one file; each output needs its own";
      }
    }
  }
  if (options.program_args.empty()) return "missing titles file";
  if (options.program_args.size() > 1) return "extra operand '" + options.program_args[1] + "'";
  return std::nullopt;
}

}  // namespace

std::optional<SimStall> ParseStall(const std::string& text) {
  SimStall stall;
  int used = 0;
  const bool with_tick =
      std::sscanf(text.c_str(), "%d:%lf@%d%n", &stall.code, &stall.ms, &stall.tick, &used) == 3;
  if (!with_tick) {
    used = 0;
    stall.tick = SimStall{}.tick;
    if (std::sscanf(text.c_str(), "%d:%lf%n", &stall.code, &stall.ms, &used) != 2) {
      return std::nullopt;
    }
  }
  const bool whole = used == static_cast<int>(text.size()) && text.find(' ') == std::string::npos;
  if (!whole || stall.code < 1 || stall.tick < 1 || !(stall.ms > 0) || stall.ms > kLongestStallMs) {
    return std::nullopt;
  }
  return stall;
}

SimOptions ParseSimOptions(const std::vector<std::string>& args) {
  SimOptions options;
  const CommandLineRead read = Table().Read(args, options);
  options.help = read.help;
  options.version = read.version;
  options.program_args = read.operands;
  options.error = read.error ? read.error : CheckOperands(options);
  return options;
}

CommandLine SimCommandLine() {
  return Table().line();
}

}  // namespace corvane
