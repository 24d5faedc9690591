// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/program_voice.h"

struct option;

namespace corvane {

/// One option of a program's command line, as the front reads it and the help shows it.
struct OptionEntry {
  const char* name;             ///< the long name, without "--"
  char short_name = 0;          ///< the one-letter name; 0 for none
  const char* value = nullptr;  ///< the value's name in the help ("FILE"); nullptr: it takes none
  std::string help;             ///< what it does, one paragraph, which the help wraps
  /// An empty value, or one given as the next argument that looks like an option (it begins
  /// with '-' and is not "-" alone), is a missing value: a forgotten file name is then not
  /// taken from the option after it.
  bool strict_value = false;
};

/// An option with a value that is refused when it is empty or looks like an option.
inline OptionEntry StrictlyValued(const char* name, const char* value, std::string help) {
  return {name, 0, value, std::move(help), true};
}

/// A program as its command line's help and messages show it.
struct ProgramLine {
  ProgramVoice voice;
  /// What follows the options in the usage line: "<SongTitlesFile>", "SOURCE..."; empty for a
  /// program that takes no operands.
  const char* operands;
  /// What the program does: the help's first paragraph.
  const char* about;
  /// Options may follow operands too ("a.cue -o t.txt"); otherwise the first operand ends the
  /// options, and it and everything after it go to the program as they stand.
  bool options_anywhere = false;
};

/// What the front read of a command line, beside what the program's own options took.
struct CommandLineRead {
  bool help = false;                  ///< -h, --help
  bool version = false;               ///< -V, --version
  std::vector<std::string> operands;  ///< the arguments that are not options, in their order
  /// A usage error: the message, as it is told after the program's name.
  std::optional<std::string> error;
};

/// The command line of every Corvane program, read the GNU way with getopt_long: "--name VALUE"
/// or "--name=VALUE", "-n VALUE" or "-nVALUE", long names shortened while they stay
/// unambiguous, "--" ends the options, and of an option given twice the later one is taken last
/// (so it wins). Every program has -h/--help and -V/--version after its own options. A mistake
/// is told in the same words in every program, naming the option as the user typed it:
///   unrecognized option '--x'              invalid option -- 'x'
///   option '--tr' is ambiguous; possibilities: '--tracks' '--transmitter'
///   option '--vcd' requires an argument    option requires an argument -- 'o'
///   option '--yes' doesn't allow an argument
///   invalid argument '3-1' for '--tracks': <what the option says is wrong with it>
class CommandLine {
 public:
  /// Takes option `row` (an index into the program's options) with its value (nullptr when it
  /// takes none); sets `wrong` to what is wrong with the value, when something is.
  using Take = std::function<void(size_t row, const char* value, std::string& wrong)>;

  CommandLine(const ProgramLine& program, std::vector<OptionEntry> options);

  /// Reads `args` (without the program's name), telling `take` of every option of the
  /// program's own in the order given; stops at the first mistake.
  CommandLineRead Read(const std::vector<std::string>& args, const Take& take) const;

  /// "Usage: corvane [OPTION]... <SongTitlesFile>", without a line end.
  std::string UsageLine() const;
  /// Tells a usage error on `err` as every program tells it: "<program>: <message>", the usage
  /// line, and "Try '<program> --help' for more information.".
  void TellUsageError(std::ostream& err, std::string_view message) const;
  /// The help: the usage line, what the program does, and every option, its help beside its
  /// names or below them when they are long; no line is wider than 79 columns.
  std::string Help() const;
  /// What --version writes, as GNU programs write it: the name and this build's version, the
  /// copyright line and the licence line.
  std::string Version() const;

 private:
  /// getopt_long's table of the long options and its string of the short ones.
  std::vector<::option> LongOptions() const;
  std::string ShortOptions() const;
  /// Takes getopt_long's `answer` (`long_form`: to a long option): into `read` for --help and
  /// --version, to `take` for the program's own; the usage error, or nullopt.
  std::optional<std::string> Answer(int answer, bool long_form, char* const* argv, const Take& take,
                                    CommandLineRead& read) const;
  /// The option of getopt_long's answer, or nullptr.
  const OptionEntry* Row(int answer, size_t* index = nullptr) const;
  /// getopt_long's '?' or ':' in words, from optopt and the argument it stopped at.
  std::string Mistake(int answer, const char* arg) const;
  std::string HelpRow(const OptionEntry& option) const;

  ProgramLine program_;
  /// The program's options, then --help and --version.
  std::vector<OptionEntry> options_;
  size_t own_options_;
};

/// A row of a program's option table: the option, and what it does to the program's record of
/// its command line.
template <typename Options>
struct OptionRow {
  OptionEntry entry;
  /// Takes the option, with its value (nullptr when it takes none), into `options`; sets
  /// `wrong` to what is wrong with the value, when something is.
  std::function<void(Options& options, const char* value, std::string& wrong)> take;
};

/// Options that several programs share, written once: rows over the part of each program's
/// record that they fill (`Part`), which every program's table takes with Grouped, so that the
/// name, the value, the help, the strictness and the reading of each are the same in all.
template <typename Part>
using OptionGroup = std::vector<OptionRow<Part>>;

/// The rows of `group` for a program whose record holds the group's part at `part`.
template <typename Options, typename Part>
std::vector<OptionRow<Options>> Grouped(Part Options::*part, const OptionGroup<Part>& group) {
  std::vector<OptionRow<Options>> rows;
  for (const OptionRow<Part>& row : group) {
    rows.push_back({row.entry, [part, take = row.take](Options& options, const char* value,
                                                       std::string& wrong) {
                      take(options.*part, value, wrong);
                    }});
  }
  return rows;
}

/// `first`, then `then`: a program's table of its own rows and a group's.
template <typename Options>
std::vector<OptionRow<Options>> Joined(std::vector<OptionRow<Options>> first,
                                       const std::vector<OptionRow<Options>>& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

/// A program's option table with the front that reads it: an option is a row and nothing else,
/// as the reading, the usage line and the help all come from the rows.
template <typename Options>
class OptionTable {
 public:
  OptionTable(const ProgramLine& program, std::vector<OptionRow<Options>> rows)
      : rows_(std::move(rows)), line_(program, EntriesOf(rows_)) {}

  /// Reads `args` (without the program's name), each option into `options` in the order given.
  CommandLineRead Read(const std::vector<std::string>& args, Options& options) const {
    return line_.Read(args, [&](size_t row, const char* value, std::string& wrong) {
      rows_[row].take(options, value, wrong);
    });
  }

  const CommandLine& line() const { return line_; }

 private:
  static std::vector<OptionEntry> EntriesOf(const std::vector<OptionRow<Options>>& rows) {
    std::vector<OptionEntry> entries;
    for (const OptionRow<Options>& row : rows) entries.push_back(row.entry);
    return entries;
  }

  std::vector<OptionRow<Options>> rows_;
  CommandLine line_;
};

}  // namespace corvane
