// SPDX-License-Identifier: MIT
#include "cli/command_line.h"

#include <getopt.h>

#include <cstring>

namespace corvane {
namespace {

/// getopt_long's answer for the option at `index` that has no short name: above every
/// character, so never taken for a short option.
constexpr int kLongOnly = 0x100;
/// Where the help of an option begins, and the widest line of the help.
constexpr size_t kHelpColumn = 26;
constexpr size_t kHelpWidth = 79;

/// The option an argument names, without any "=value".
std::string Typed(const char* arg) {
  const std::string_view text(arg);
  return std::string(text.substr(0, text.find('=')));
}

/// A short option as typed: "-x".
std::string ShortForm(int c) {
  return {'-', static_cast<char>(c)};
}

/// getopt's words for a short option without its value, or an unknown one.
std::string ShortMistake(std::string_view what, int c) {
  std::string text(what);
  text += " -- '";
  text += static_cast<char>(c);
  return text + "'";
}

/// Whether the value of the option just read is missing in truth: empty, or the next argument
/// and looking like an option.
bool Forgotten(const char* value, const char* next_arg) {
  const std::string_view text(value);
  return text.empty() || (value == next_arg && text.size() > 1 && text[0] == '-');
}

/// `text` broken at its spaces into lines that end at column kHelpWidth at the latest, each
/// line after the first indented to `indent`; the first line starts at column `column`. Every
/// line ends with '\n'.
std::string Wrapped(std::string_view text, size_t column, size_t indent) {
  std::string lines;
  bool line_empty = true;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(start, end - start);
    start = end + 1;
    if (word.empty()) continue;
    if (!line_empty && column + 1 + word.size() > kHelpWidth) {
      lines += '\n' + std::string(indent, ' ');
      column = indent;
      line_empty = true;
    }
    if (!line_empty) {
      lines += ' ';
      ++column;
    }
    lines += word;
    column += word.size();
    line_empty = false;
  }
  return lines + '\n';
}

}  // namespace

CommandLine::CommandLine(const ProgramLine& program, std::vector<OptionEntry> options)
    : program_(program), options_(std::move(options)), own_options_(options_.size()) {
  options_.push_back({"help", 'h', nullptr, "show this help and exit"});
  options_.push_back({"version", 'V', nullptr, "show the version and the licence, and exit"});
}

CommandLineRead CommandLine::Read(const std::vector<std::string>& args, const Take& take) const {
  std::vector<std::string> words{std::string(program_.voice.program())};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::vector<option> long_options = LongOptions();
  const std::string short_options = ShortOptions();

  CommandLineRead read;
  optind = 0;  // a fresh scan, as a new process starts with
  opterr = 0;  // the messages are ours
  const int argc = static_cast<int>(argv.size()) - 1;
  while (!read.error) {
    int long_index = -1;
    const int answer =
        getopt_long(argc, argv.data(), short_options.c_str(), long_options.data(), &long_index);
    if (answer == -1) {
      // getopt_long has moved the operands behind the options.
      read.operands.assign(argv.begin() + optind, argv.end() - 1);
      break;
    }
    read.error = Answer(answer, long_index >= 0, argv.data(), take, read);
  }
  return read;
}

std::vector<option> CommandLine::LongOptions() const {
  std::vector<option> long_options;
  for (size_t i = 0; i < options_.size(); ++i) {
    const OptionEntry& entry = options_[i];
    const int answer = entry.short_name ? entry.short_name : kLongOnly + static_cast<int>(i);
    long_options.push_back(
        {entry.name, entry.value ? required_argument : no_argument, nullptr, answer});
  }
  long_options.push_back({nullptr, 0, nullptr, 0});
  return long_options;
}

std::string CommandLine::ShortOptions() const {
  // "+": the first operand ends the options; ":": a missing value is told apart.
  std::string short_options = program_.options_anywhere ? ":" : "+:";
  for (const OptionEntry& entry : options_) {
    if (entry.short_name) short_options += entry.short_name + std::string(entry.value ? ":" : "");
  }
  return short_options;
}

std::optional<std::string> CommandLine::Answer(int answer, bool long_form, char* const* argv,
                                               const Take& take, CommandLineRead& read) const {
  size_t row = 0;
  const OptionEntry* entry = answer == '?' || answer == ':' ? nullptr : Row(answer, &row);
  if (!entry) return Mistake(answer, argv[optind - 1]);
  // A value given as the next argument follows the option as typed.
  const bool separate = optarg != nullptr && optarg == argv[optind - 1];
  const std::string typed =
      long_form ? Typed(argv[optind - (separate ? 2 : 1)]) : ShortForm(answer);
  if (entry->value && entry->strict_value && Forgotten(optarg, argv[optind - 1])) {
    if (long_form) return "option '" + typed + "' requires an argument";
    return ShortMistake("option requires an argument", answer);
  }
  if (row == own_options_) {
    read.help = true;
  } else if (row == own_options_ + 1) {
    read.version = true;
  } else {
    std::string wrong;
    take(row, optarg, wrong);
    if (!wrong.empty()) {
      return "invalid argument '" + std::string(optarg ? optarg : "") + "' for '" + typed +
             "': " + wrong;
    }
  }
  return std::nullopt;
}

const OptionEntry* CommandLine::Row(int answer, size_t* index) const {
  for (size_t i = 0; i < options_.size(); ++i) {
    const OptionEntry& entry = options_[i];
    if (answer == (entry.short_name ? entry.short_name : kLongOnly + static_cast<int>(i))) {
      if (index) *index = i;
      return &entry;
    }
  }
  return nullptr;
}

std::string CommandLine::Mistake(int answer, const char* arg) const {
  const std::string typed = Typed(arg);
  const bool long_form = typed.starts_with("--");
  if (answer == ':') {
    if (long_form) return "option '" + typed + "' requires an argument";
    return ShortMistake("option requires an argument", optopt);
  }
  if (optopt != 0) {  // a known option given a value in its long form, or an unknown letter
    if (Row(optopt)) return "option '" + typed + "' doesn't allow an argument";
    return ShortMistake("invalid option", optopt);
  }
  std::string matches;
  int count = 0;
  for (const OptionEntry& entry : options_) {
    if (!std::string_view(entry.name).starts_with(std::string_view(typed).substr(2))) continue;
    matches += std::string(" '--") + entry.name + "'";
    ++count;
  }
  if (count > 1) return "option '" + typed + "' is ambiguous; possibilities:" + matches;
  return "unrecognized option '" + typed + "'";
}

std::string CommandLine::UsageLine() const {
  const std::string operands(program_.operands);  // none for a program that takes none
  return "Usage: " + std::string(program_.voice.program()) + " [OPTION]..." +
         (operands.empty() ? "" : " " + operands);
}

void CommandLine::TellUsageError(std::ostream& err, std::string_view message) const {
  program_.voice.Say(err, message);
  err << UsageLine() << "\nTry '" << program_.voice.program() << " --help' for more information.\n"
      << std::flush;
}

std::string CommandLine::Help() const {
  std::string text = UsageLine() + "\n" + Wrapped(program_.about, 0, 0) + "\nOptions:\n";
  for (const OptionEntry& option : options_) text += HelpRow(option);
  return text;
}

std::string CommandLine::HelpRow(const OptionEntry& option) const {
  std::string names = option.short_name ? "  " + ShortForm(option.short_name) + ", " : "      ";
  names += std::string("--") + option.name;
  if (option.value) names += std::string(" ") + option.value;
  // Two spaces at least between the names and the help beside them.
  if (names.size() + 2 > kHelpColumn) {
    names += '\n';
    names.append(kHelpColumn, ' ');
  } else {
    names.resize(kHelpColumn, ' ');
  }
  return names + Wrapped(option.help, kHelpColumn, kHelpColumn);
}

std::string CommandLine::Version() const {
  return std::string(program_.voice.program()) +
         " " CORVANE_VERSION
         "\n"
         "Copyright (C) 2026 The Corvane developers\n"
         "License MIT: <https://opensource.org/license/mit/>\n";
}

}  // namespace corvane
