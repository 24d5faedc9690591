#include "app/sim_options.h"

#include <cstdio>

#include "driver/program.h"

namespace corvane {
namespace {

std::optional<std::string>* FileOption(SimOptions& options, const std::string& arg) {
  if (arg == "--vcd") return &options.vcd;
  if (arg == "--json") return &options.json;
  return nullptr;
}

bool IsFileName(const std::string& arg) {
  return !arg.empty() && arg.rfind("--", 0) != 0;
}

/// What the program answers itself, without a titles file.
bool IsProgramRequest(const std::string& arg) {
  return arg == "--help" || arg == "-h" || arg == "--version" || arg == kPrintSettingsOption;
}

constexpr double kLongestStallMs = 10000;

/// Takes "--stall" and its value at args[k]; false after setting the error.
bool TakeStall(const std::vector<std::string>& args, size_t& k, SimOptions& options) {
  const std::optional<SimStall> stall =
      k + 1 < args.size() ? ParseStall(args[k + 1]) : std::nullopt;
  if (!stall) {
    options.error = "option --stall needs CODE:MS or CODE:MS@TICK";
    return false;
  }
  options.stalls.push_back(*stall);
  ++k;
  return true;
}

/// --tracks LIST, the titles to send, as corvane takes it: false after setting the error when the
/// list is missing or wrong.
bool TakeTracks(const std::vector<std::string>& args, size_t& k, SimOptions& options) {
  if (k + 1 >= args.size()) {
    options.error = "option --tracks needs a list of tracks";
    return false;
  }
  std::string error;
  options.run.tracks = TrackList::Parse(args[++k], error);
  if (!options.run.tracks) options.error = error;
  return options.run.tracks.has_value();
}

/// --transmitter DEVICE or --transmitter=DEVICE, as corvane takes it: false after setting the
/// error when the device is missing.
bool TakeTransmitter(const std::vector<std::string>& args, size_t& k, SimOptions& options) {
  const std::string& arg = args[k];
  if (arg != "--transmitter") {
    options.run.transmitter = arg.substr(arg.find('=') + 1);
  } else if (k + 1 < args.size()) {
    options.run.transmitter = args[++k];
  }
  if (!options.run.transmitter || options.run.transmitter->empty()) {
    options.error = "option --transmitter needs a device";
    return false;
  }
  return true;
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
  size_t k = 0;
  for (; k < args.size(); ++k) {
    const std::string& arg = args[k];
    if (arg == "--") {
      ++k;
      break;
    }
    // "-" is a file name: the titles on standard input.
    if (arg.size() < 2 || arg[0] != '-' || IsProgramRequest(arg)) break;
    if (arg == "--stall") {
      if (!TakeStall(args, k, options)) return options;
      continue;
    }
    if (arg == "--tracks") {
      if (!TakeTracks(args, k, options)) return options;
      continue;
    }
    if (arg == "--transmitter" || arg.starts_with("--transmitter=")) {
      if (!TakeTransmitter(args, k, options)) return options;
      continue;
    }
    std::optional<std::string>* target = FileOption(options, arg);
    if (!target) {
      options.error = "unknown option " + arg;
      return options;
    }
    if (k + 1 >= args.size() || !IsFileName(args[k + 1])) {
      options.error = "option " + arg + " needs a file name";
      return options;
    }
    *target = args[++k];
  }
  options.program_args.assign(args.begin() + static_cast<long>(k), args.end());
  return options;
}

bool SendsTitles(const SimOptions& options) {
  return options.program_args.size() == 1 && !IsProgramRequest(options.program_args[0]);
}

}  // namespace corvane
