// SPDX-License-Identifier: MIT
#include "titles/titles_options.h"

#include <getopt.h>

#include <charconv>

#include "titles/title_format.h"

namespace corvane::titles {
namespace {

enum LongOnly { kFit = 256, kCharset, kColumns, kRenumber };

constexpr option kLongOptions[] = {
    {"format", required_argument, nullptr, 'f'},
    {"disc-title", required_argument, nullptr, 'd'},
    {"no-disc-title", no_argument, nullptr, 'D'},
    {"first-track", required_argument, nullptr, 'n'},
    {"output", required_argument, nullptr, 'o'},
    {"renumber", no_argument, nullptr, kRenumber},
    {"fit", no_argument, nullptr, kFit},
    {"charset", required_argument, nullptr, kCharset},
    {"columns", required_argument, nullptr, kColumns},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

std::optional<int> TrackArgument(const std::string& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return {};
  if (value < 1 || value > 255) return {};
  return value;
}

/// Takes one option's value into `options`; a usage error when it is not good.
void Take(int option, const std::string& value, TitlesOptions& options) {
  switch (option) {
    case 'f':
      options.write.format = value;
      if (auto error = CheckFormat(value)) options.error = *error;
      break;
    case 'd':
      options.write.disc_title = value;
      break;
    case 'D':
      options.write.no_disc_title = true;
      break;
    case 'n':
      options.write.first_track = TrackArgument(value);
      if (!options.write.first_track) {
        options.error = "--first-track takes a track number from 1 to 255, not \"" + value + "\"";
      }
      break;
    case 'o':
      options.output = value;
      break;
    case kRenumber:
      options.write.renumber = true;
      break;
    case kFit:
      options.write.fit = true;
      break;
    case kCharset:
      options.charset = value;
      break;
    case kColumns: {
      std::string error;
      options.columns = ParseCsvColumns(value, error);
      if (!options.columns) options.error = error;
      break;
    }
    case 'h':
      options.help = true;
      break;
    case 'V':
      options.version = true;
      break;
    default:
      break;
  }
}

/// The option getopt_long just turned down, as the user wrote it.
std::string OptionName(char* const* argv) {
  if (optopt != 0) return std::string("-") + static_cast<char>(optopt);
  const std::string arg = argv[optind - 1];
  return arg.substr(0, arg.find('='));
}

}  // namespace

TitlesOptions ParseTitlesOptions(const std::vector<std::string>& args) {
  std::vector<std::string> storage = args;
  storage.insert(storage.begin(), "corvane-titles");
  std::vector<char*> argv;
  for (std::string& arg : storage) argv.push_back(arg.data());
  argv.push_back(nullptr);

  TitlesOptions options;
  optind = 0;  // a full reset of getopt's state, for every parse
  opterr = 0;
  const int argc = static_cast<int>(storage.size());
  for (int option; !options.error && (option = getopt_long(argc, argv.data(), ":f:d:Dn:o:hV",
                                                           kLongOptions, nullptr)) != -1;) {
    if (option == '?') {
      options.error = "unknown option " + OptionName(argv.data());
    } else if (option == ':') {
      options.error = "option " + OptionName(argv.data()) + " needs a value";
    } else {
      Take(option, optarg == nullptr ? "" : optarg, options);
    }
  }
  if (options.error) return options;
  // getopt_long has moved the sources behind the options.
  options.sources.assign(argv.begin() + optind, argv.end() - 1);
  if (options.write.disc_title && options.write.no_disc_title) {
    options.error = "--disc-title and --no-disc-title exclude each other";
  } else if (options.sources.empty() && !options.help && !options.version) {
    options.error = "no source given";
  }
  return options;
}

}  // namespace corvane::titles
