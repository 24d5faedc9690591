// SPDX-License-Identifier: MIT
#include "app/corvane_options.h"

#include <getopt.h>

#include <algorithm>
#include <iterator>

#include "driver/program.h"
#include "platform/transmitters.h"

namespace corvane {
namespace {

/// One option: its long name, the name of its value (nullptr for none), its help (lines after
/// the first begin with '\n'), and what it does to the options.
struct OptionSpec {
  const char* name;
  char short_name;
  const char* value;
  const char* help;
  void (*apply)(CorvaneOptions& options, const char* value);
};

void ApplyTracks(CorvaneOptions& options, const char* value) {
  std::string error;
  options.run.tracks = TrackList::Parse(value, error);
  if (!options.run.tracks) options.error = error;
}

void ApplyTransmitter(CorvaneOptions& options, const char* value) {
  std::string error;
  if (!ParseTransmitterOption(value, error)) options.error = error;
  options.run.transmitter = value;
}

// The help's column leaves 60 characters to a line.
const std::string kTransmitterHelp = "send through DEVICE in place of the Transmitter setting:\n" +
                                     TransmitterChoices(kTransmitters, 60);

const OptionSpec kOptions[] = {
    {"tracks", 0, "LIST",
     "send only the titles of these tracks, 0 being the disc title:\n0,4,9-12 or 7- (from track 7 "
     "to the last)",
     ApplyTracks},
    {"yes", 0, nullptr, "send without asking when the preview warns",
     [](CorvaneOptions& o, const char*) { o.yes = true; }},
    {"quiet", 0, nullptr, "no preview, progress or end report on standard error",
     [](CorvaneOptions& o, const char*) { o.quiet = true; }},
    {"transmitter", 0, "DEVICE", kTransmitterHelp.c_str(), ApplyTransmitter},
    {"no-transmitter", 0, nullptr,
     "run in real time with the codes going nowhere, to time a run\nwithout a deck",
     [](CorvaneOptions& o, const char*) { o.no_transmitter = true; }},
    {"help", 'h', nullptr, "this text", [](CorvaneOptions& o, const char*) { o.help = true; }},
    {"version", 0, nullptr, "the program's name and version",
     [](CorvaneOptions& o, const char*) { o.program_args = {"--version"}; }},
    {"print-settings", 0, nullptr, "the settings in force and where each came from",
     [](CorvaneOptions& o, const char*) { o.program_args = {kPrintSettingsOption}; }},
};
constexpr int kFirstLongValue = 256;
/// Options that only answer and so stand outside the usage line.
constexpr size_t kAnswering = 3;

std::vector<option> LongOptions() {
  std::vector<option> table;
  for (size_t i = 0; i < std::size(kOptions); ++i) {
    table.push_back(
        {kOptions[i].name, kOptions[i].value ? required_argument : no_argument, nullptr,
         kOptions[i].short_name ? kOptions[i].short_name : kFirstLongValue + static_cast<int>(i)});
  }
  table.push_back({});
  return table;
}

std::string ShortOptions() {
  std::string text = "+:";  // stop at the first operand; report a missing value as ':'
  for (const OptionSpec& row : kOptions) {
    if (row.short_name) text += row.short_name;
    if (row.short_name && row.value) text += ':';
  }
  return text;
}

const OptionSpec* SpecOf(int value) {
  for (size_t i = 0; i < std::size(kOptions); ++i) {
    const int own =
        kOptions[i].short_name ? kOptions[i].short_name : kFirstLongValue + static_cast<int>(i);
    if (own == value) return &kOptions[i];
  }
  return nullptr;
}

/// The error of getopt_long's '?' or ':' answer, from optopt and the argument it stopped at.
std::string ErrorOf(int answer, const char* argument) {
  const OptionSpec* row = SpecOf(optopt);
  if (answer == ':' && row) return std::string("option --") + row->name + " needs a " + row->value;
  if (row) return std::string("option --") + row->name + " takes no value";
  if (optopt != 0) return std::string("unknown option -") + static_cast<char>(optopt);
  return std::string("unknown option ") + argument;
}

}  // namespace

CorvaneOptions ParseCorvaneOptions(const std::vector<std::string>& args) {
  std::vector<std::string> words = {"corvane"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::vector<option> long_options = LongOptions();
  const std::string short_options = ShortOptions();

  CorvaneOptions options;
  optind = 0;  // a fresh scan, also after an earlier one
  opterr = 0;  // the messages are ours
  const int argc = static_cast<int>(words.size());
  for (;;) {
    const int answer =
        getopt_long(argc, argv.data(), short_options.c_str(), long_options.data(), nullptr);
    if (answer == -1) break;
    if (answer == '?' || answer == ':') {
      options.error = ErrorOf(answer, argv[optind - 1]);
      return options;
    }
    SpecOf(answer)->apply(options, optarg);
    if (options.error) return options;
  }
  if (options.help) {
    options.program_args.clear();
  } else if (options.program_args.empty()) {
    options.program_args.assign(words.begin() + optind, words.end());
  }
  return options;
}

std::string CorvaneUsageLine() {
  std::string line = "usage: corvane";
  for (size_t i = 0; i + kAnswering < std::size(kOptions); ++i) {
    line += std::string(" [--") + kOptions[i].name;
    if (kOptions[i].value) line += std::string(" ") + kOptions[i].value;
    line += "]";
  }
  return line + " <SongTitlesFile>";
}

std::string CorvaneOptionsHelp() {
  constexpr size_t kHelpColumn = 20;
  std::string text = "Options, before the SongTitlesFile:\n";
  for (const OptionSpec& row : kOptions) {
    std::string head = "  ";
    if (row.short_name) head += std::string("-") + row.short_name + ", ";
    head += std::string("--") + row.name;
    if (row.value) head += std::string(" ") + row.value;
    head.resize(std::max(head.size() + 2, kHelpColumn), ' ');
    text += head;
    for (const char* c = row.help; *c; ++c) {
      text += *c;
      if (*c == '\n') text += std::string(kHelpColumn, ' ');
    }
    text += '\n';
  }
  return text;
}

}  // namespace corvane
