// SPDX-License-Identifier: MIT
#include "titles/titles_options.h"

#include <charconv>

#include "titles/source_kinds.h"
#include "titles/title_format.h"
#include "titles/titles_command.h"

namespace corvane::titles {
namespace {

ProgramLine TitlesLine() {
  static const std::string about = "Writes a Corvane titles file from " + TextSourcesOne() +
                                   ", a folder of audio files or a list of audio files.";
  return {kCorvaneTitles, "SOURCE...", about.c_str(), true};
}

std::optional<int> TrackArgument(const std::string& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return {};
  if (value < 1 || value > 255) return {};
  return value;
}

OptionTable<TitlesOptions> Table() {
  return {
      TitlesLine(),
      {
          {{"format", 'f', "FORMAT",
            "what a track title is made of (default %t): %t title, %a artist, %n track "
            "number, %A album artist, %% a percent sign"},
           [](TitlesOptions& o, const char* value, std::string& wrong) {
             o.write.format = value;
             if (const std::optional<std::string> error = CheckFormat(value)) wrong = *error;
           }},
          {{"disc-title", 'd', "TEXT", "the disc title, instead of the source's"},
           [](TitlesOptions& o, const char* value, std::string&) { o.write.disc_title = value; }},
          {{"no-disc-title", 'D', nullptr, "no disc title"},
           [](TitlesOptions& o, const char*, std::string&) { o.write.no_disc_title = true; }},
          {{"first-track", 'n', "N", "the source's first track becomes track N (1 to 255)"},
           [](TitlesOptions& o, const char* value, std::string& wrong) {
             o.write.first_track = TrackArgument(value);
             if (!o.write.first_track) wrong = "not a track number from 1 to 255";
           }},
          {{"renumber", 0, nullptr,
            "number the tracks 1, 2, 3... (from --first-track) in the order the source gives "
            "them or the files are given or found"},
           [](TitlesOptions& o, const char*, std::string&) { o.write.renumber = true; }},
          {{"disc", 0, "N",
            "of audio files of several discs (\"1-01 Song.flac\", or a disc number tag), only "
            "those of disc N, by their own track numbers"},
           [](TitlesOptions& o, const char* value, std::string& wrong) {
             o.disc = TrackArgument(value);
             if (!o.disc) wrong = "not a disc number from 1 to 255";
           }},
          {{"output", 'o', "FILE", "write the titles file to FILE (whole or not at all)"},
           [](TitlesOptions& o, const char* value, std::string&) { o.output = value; }},
          {{"fit", 0, nullptr, "shorten the longest titles until the disc holds them all"},
           [](TitlesOptions& o, const char*, std::string&) { o.write.fit = true; }},
          {{"charset", 0, "NAME",
            "the code page of " + SourceWords() + ", as CSCodePage names it (e.g. Win1250, " +
                "KOI8-R, Shift_JIS)"},
           [](TitlesOptions& o, const char* value, std::string&) { o.charset = value; }},
          {{"columns", 0, "LIST",
            "what each column of a CSV file holds, in order: track, title, artist, or - for one "
            "to pass over (e.g. -,track,artist,title)"},
           [](TitlesOptions& o, const char* value, std::string& wrong) {
             o.columns = ParseCsvColumns(value, wrong);
           }},
      }};
}

}  // namespace

TitlesOptions ParseTitlesOptions(const std::vector<std::string>& args) {
  TitlesOptions options;
  const CommandLineRead read = Table().Read(args, options);
  options.help = read.help;
  options.version = read.version;
  options.sources = read.operands;
  options.error = read.error;
  if (options.error) return options;
  if (options.write.disc_title && options.write.no_disc_title) {
    options.error = "--disc-title and --no-disc-title exclude each other";
  } else if (options.sources.empty() && !options.help && !options.version) {
    options.error = "missing source";
  }
  return options;
}

CommandLine TitlesCommandLine() {
  return Table().line();
}

}  // namespace corvane::titles
