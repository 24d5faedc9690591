#include "app/sim_options.h"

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

/// The program's own option before its titles file, `--transmitter DEVICE` or
/// `--transmitter=DEVICE`: it and what follows go to the program as they are.
bool IsProgramOption(const std::string& arg) {
  return arg == "--transmitter" || arg.starts_with("--transmitter=");
}

/// The program's arguments after its own option.
size_t FirstProgramOperand(const std::vector<std::string>& args) {
  if (args.empty() || !IsProgramOption(args[0])) return 0;
  return args[0] == "--transmitter" ? 2 : 1;
}

}  // namespace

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
    if (arg.size() < 2 || arg[0] != '-' || IsProgramRequest(arg) || IsProgramOption(arg)) break;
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
  const std::vector<std::string>& args = options.program_args;
  const size_t first = FirstProgramOperand(args);
  return args.size() == first + 1 && !IsProgramRequest(args[first]);
}

}  // namespace corvane
