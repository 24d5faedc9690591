// SPDX-License-Identifier: MIT
#include "app/sim_options.h"

#include <getopt.h>

#include <cctype>
#include <cstdio>
#include <string_view>

#include "driver/program.h"
#include "platform/transmitters.h"

namespace corvane {
namespace {

/// One option of corvane-sim. An option is added here and nowhere else: the parser and the help
/// text are both built from this table. `apply` sets SimOptions::error for a value it refuses.
struct OptionSpec {
  const char* name;
  char short_name;    ///< 0 for a long option only
  const char* value;  ///< the value's name in the help ("FILE"); nullptr when it takes none
  const char* help;
  void (*apply)(SimOptions& options, const char* value);
};

// Below its name, the help has 56 characters to a line.
const std::string kTransmitterHelp =
    "preview through this transmitter, as corvane sends:\n" + TransmitterWords(kTransmitters, 51) +
    ", ...";

const OptionSpec kOptions[] = {
    {"vcd", 0, "FILE", "write the port in simulated time as a value change dump",
     [](SimOptions& o, const char* v) { o.vcd = v; }},
    {"json", 0, "FILE", "write the report as JSON",
     [](SimOptions& o, const char* v) { o.json = v; }},
    {"wav", 0, "FILE", "write the run as sound for two infrared LEDs on a jack",
     [](SimOptions& o, const char* v) { o.wav = v; }},
    {"tracks", 0, "LIST", "send only these tracks' titles, as corvane does",
     [](SimOptions& o, const char* v) {
       std::string error;
       o.run.tracks = TrackList::Parse(v, error);
       if (!o.run.tracks) o.error = error;
     }},
    {"transmitter", 0, "DEVICE", kTransmitterHelp.c_str(),
     [](SimOptions& o, const char* v) {
       std::string error;
       if (!ParseTransmitterOption(v, error)) o.error = error;
       o.run.transmitter = v;
     }},
    {"stall", 0, "CODE:MS[@TICK]", "stall the machine MS ms in the CODE-th play; repeatable",
     [](SimOptions& o, const char* v) {
       const std::optional<SimStall> stall = ParseStall(v);
       if (stall) {
         o.stalls.push_back(*stall);
       } else {
         o.error = "option '--stall' needs CODE:MS or CODE:MS@TICK";
       }
     }},
    {"print-settings", 0, nullptr, "show the settings in force and where each came from",
     [](SimOptions& o, const char*) { o.print_settings = true; }},
    {"help", 'h', nullptr, "show this help and the program's usage, then exit",
     [](SimOptions& o, const char*) { o.help = true; }},
    {"version", 0, nullptr, "show the version and the licence, then exit",
     [](SimOptions& o, const char*) { o.version = true; }},
};
constexpr int kCount = static_cast<int>(std::size(kOptions));
/// getopt_long's code of the option at `index`: above every character, so never a short option.
constexpr int kLongCode = 0x100;

std::vector<option> LongOptions() {
  std::vector<option> table;
  for (int k = 0; k < kCount; ++k) {
    const OptionSpec& row = kOptions[k];
    table.push_back(
        {row.name, row.value ? required_argument : no_argument, nullptr, kLongCode + k});
  }
  table.push_back({nullptr, 0, nullptr, 0});
  return table;
}

/// "+": stop at the first operand; ":": tell a missing value apart from an unknown option.
std::string ShortOptions() {
  std::string text = "+:";
  for (const OptionSpec& row : kOptions) {
    if (!row.short_name) continue;
    text += row.short_name;
    if (row.value) text += ':';
  }
  return text;
}

/// What a forgotten value is called in a message: "a file name", "a device", "a list".
std::string Noun(const OptionSpec& row) {
  const std::string_view value(row.value);
  if (value == "FILE") return "a file name";
  std::string noun = "a ";
  for (char c : value) noun += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return noun;
}

const OptionSpec* Find(int code) {
  if (code >= kLongCode && code < kLongCode + kCount) return &kOptions[code - kLongCode];
  for (const OptionSpec& row : kOptions) {
    if (row.short_name && row.short_name == code) return &row;
  }
  return nullptr;
}

/// The option as it was typed, without any "=value".
std::string Typed(const char* arg) {
  const std::string_view text(arg);
  return std::string(text.substr(0, text.find('=')));
}

/// Whether the long option typed as `arg` is the beginning of more than one option's name.
bool Ambiguous(const char* arg) {
  const std::string typed = Typed(arg);
  if (!typed.starts_with("--")) return false;
  int matches = 0;
  for (const OptionSpec& row : kOptions) {
    if (std::string_view(row.name).starts_with(typed.substr(2))) ++matches;
  }
  return matches > 1;
}

/// getopt_long's report of a bad option, in its own words.
std::string BadOption(int code, const char* arg) {
  if (code == ':') return "option '" + Typed(arg) + "' requires an argument";
  if (Ambiguous(arg)) return "option '" + Typed(arg) + "' is ambiguous";
  if (Find(optopt) && std::string_view(arg).starts_with("--")) {
    return "option '" + Typed(arg) + "' doesn't allow an argument";
  }
  if (optopt > 0 && optopt < kLongCode)
    return std::string("invalid option -- '") + static_cast<char>(optopt) + "'";
  return "unrecognized option '" + Typed(arg) + "'";
}

/// A value that is empty, or that was the next argument and looks like an option, is a
/// forgotten file name.
bool ForgottenValue(const char* value, const char* next_arg) {
  const std::string_view text(value);
  return text.empty() || (value == next_arg && text.size() > 1 && text[0] == '-');
}

std::optional<std::string> CheckOperands(const SimOptions& options) {
  if (options.help || options.version || options.print_settings) return std::nullopt;
  std::vector<std::string> standard;
  if (options.vcd == kStandardOutput) standard.push_back("--vcd");
  if (options.json == kStandardOutput) standard.push_back("--json");
  if (options.wav == kStandardOutput) standard.push_back("--wav");
  if (standard.size() > 1) {
    std::string names = standard[0];
    for (size_t i = 1; i < standard.size(); ++i) {
      names += (i + 1 == standard.size() ? " and " : ", ") + standard[i];
    }
    return "only one of " + names + " can be standard output";
  }
  if (options.program_args.empty()) return "missing titles file";
  if (options.program_args.size() > 1) return "extra operand '" + options.program_args[1] + "'";
  return std::nullopt;
}

constexpr double kLongestStallMs = 10000;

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
  std::vector<std::string> words{"corvane-sim"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());
  const std::vector<option> long_options = LongOptions();
  const std::string short_options = ShortOptions();

  SimOptions options;
  optind = 0;  // a fresh scan, as a new process starts with
  opterr = 0;  // the messages are ours
  for (;;) {
    const int code =
        getopt_long(argc, argv.data(), short_options.c_str(), long_options.data(), nullptr);
    if (code == -1) break;
    const char* typed = argv[optind - 1];
    const OptionSpec* row = Find(code);
    if (!row) {
      options.error = BadOption(code, typed);
      return options;
    }
    if (row->value && ForgottenValue(optarg, typed)) {
      const bool separate = optarg == typed;
      options.error =
          "option '" + Typed(separate ? argv[optind - 2] : typed) + "' requires " + Noun(*row);
      return options;
    }
    row->apply(options, optarg);
    if (options.error) return options;
  }
  options.program_args.assign(words.begin() + optind, words.end());
  options.error = CheckOperands(options);
  return options;
}

void WriteSimOptionHelp(std::ostream& out) {
  for (const OptionSpec& row : kOptions) {
    std::string names = row.short_name ? std::string("-") + row.short_name + ", " : "    ";
    names += std::string("--") + row.name;
    if (row.value) names += std::string(" ") + row.value;
    // Names in a column of 22, the help beside them, or below them for a name too long for it.
    out << "  " << names;
    if (names.size() > 20) {
      out << "\n" << std::string(24, ' ');
    } else {
      out << std::string(22 - names.size(), ' ');
    }
    for (const char* c = row.help; *c; ++c) {
      out << *c;
      if (*c == '\n') out << std::string(24, ' ');
    }
    out << "\n";
  }
}

bool SendsTitles(const SimOptions& options) {
  if (options.help || options.version || options.print_settings) return false;
  if (options.program_args.size() != 1) return false;
  const std::string& arg = options.program_args[0];
  return arg != "--help" && arg != "-h" && arg != "--version" && arg != kPrintSettingsOption;
}

}  // namespace corvane
