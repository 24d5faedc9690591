// SPDX-License-Identifier: MIT
#include "titles/titles_command.h"

#include <cstdlib>

#include <filesystem>

#include "charset/encoding_guess.h"
#include "cli/fd_stream.h"
#include "cli/output_file.h"
#include "titles/read_source.h"
#include "titles/titles_options.h"
#include "titles/titles_writer.h"

namespace corvane::titles {
namespace {

/// The name of the file or folder `source`: a folder given with a trailing slash ("Album/") or
/// as "." is named by its own name all the same.
std::string SourceName(const std::string& source) {
  namespace fs = std::filesystem;
  const std::string name = fs::path(source).filename().string();
  if (!name.empty() && name != "." && name != "..") return name;
  std::error_code error;
  const fs::path real = fs::weakly_canonical(source, error);
  return error || real.filename().empty() ? source : real.filename().string();
}

/// The comment line's words for where the titles came from.
std::string Origin(const std::vector<std::string>& sources) {
  const std::string what = sources.size() == 1 ? SourceName(sources.front())
                                               : std::to_string(sources.size()) + " audio files";
  return "Titles from " + what + ", made by corvane-titles " CORVANE_VERSION;
}

/// Puts the file where it goes: to `path`, whole or not at all, or to `out`.
bool Deliver(const std::string& text, const std::optional<std::string>& path, std::ostream& out,
             std::ostream& err) {
  if (!path) {
    out << text;
    return true;  // a failure of `out` is told by RunTitles
  }
  OutputFile file(out);
  if (!file.Open(*path)) {
    kCorvaneTitles.Say(err, file.error());
    return false;
  }
  // A write that fails is named by the commit, which then leaves no file.
  file.stream() << text;
  if (!file.Commit()) {
    kCorvaneTitles.Say(err, file.error());
    return false;
  }
  return true;
}

int Titles(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const TitlesOptions options = ParseTitlesOptions(args);
  if (options.error) {
    TitlesCommandLine().TellUsageError(err, *options.error);
    return kTitlesUsageError;
  }
  if (options.help || options.version) {
    out << (options.help ? TitlesCommandLine().Help() : TitlesCommandLine().Version());
    return kTitlesDone;
  }
  Notices notices;
  std::string text;
  int status = kTitlesDone;
  try {
    SourceContext context;
    context.charset = options.charset;
    context.locale = LocaleInForce([](const char* name) {
      const char* value = std::getenv(name);
      return std::string(value == nullptr ? "" : value);
    });
    context.charset_option = "--charset";
    context.columns = options.columns;
    context.audio = {options.write.renumber, options.disc, "--disc", {}};
    const Album album = ReadSource(options.sources, context, notices);
    text = WriteTitlesFile(album, options.write, Origin(options.sources), notices);
  } catch (const std::runtime_error& error) {
    notices.push_back(error.what());
    status = kTitlesFailed;
  }
  for (const std::string& notice : notices) kCorvaneTitles.Say(err, notice);
  if (status != kTitlesDone) return status;
  return Deliver(text, options.output, out, err) ? kTitlesDone : kTitlesFailed;
}

}  // namespace

int RunTitles(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const int status = Titles(args, out, err);
  // A failure of its own was told already; a done one must not hide lost output.
  const std::string failure = WriteFailure(out);
  if (status != kTitlesDone || failure.empty()) return status;
  kCorvaneTitles.Say(err, "cannot write standard output: " + failure);
  return kTitlesFailed;
}

}  // namespace corvane::titles
