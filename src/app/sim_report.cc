// SPDX-License-Identifier: MIT
#include "app/sim_report.h"

#include <cstdio>

#include "app/report_warnings.h"
#include "app/title_cells.h"

namespace corvane {
namespace {

constexpr int kRuleWidth = 79;

}  // namespace

std::string FormatDuration(MachineTime time) {
  const int64_t ms = ToNanoseconds(time) / 1'000'000;
  char text[48];
  const auto minutes = static_cast<long long>(ms / 60'000);
  const auto rest = static_cast<long long>(ms % 60'000);
  if (minutes > 0) {
    std::snprintf(text, sizeof text, "%lld min %lld.%03lld s", minutes, rest / 1000, rest % 1000);
  } else {
    std::snprintf(text, sizeof text, "%lld.%03lld s", rest / 1000, rest % 1000);
  }
  return text;
}

namespace {

std::string TrackPrefix(int track) {
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "%3d) ", track);
  return prefix;
}

std::string Titles(const SimReport& report) {
  if (!report.disc && report.tracks.empty()) return "The deck will show no titles.\n";
  std::string text = "The deck will show:\n";
  if (report.disc) text += " MD) " + *report.disc + "\n";
  for (const auto& [track, title] : report.tracks) text += TrackPrefix(track) + title + "\n";
  return text;
}

std::string ReadAs(const SimReport& report) {
  if (!report.encoding) return {};
  return "The titles file is read as " + EncodingText(*report.encoding) + ".\n";
}

std::string Warnings(const std::vector<std::string>& warnings) {
  if (warnings.empty()) return "Warnings: none.\n";
  std::string text = "Warnings:\n";
  for (const std::string& warning : warnings) text += "  " + warning + "\n";
  return text;
}

}  // namespace

std::string EncodingText(const TitlesEncoding& encoding) {
  std::string text = CodePageName(encoding.code_page);
  switch (encoding.why) {
    case TitlesEncoding::Why::kMark:
      return text + ", as its byte-order mark says";
    case TitlesEncoding::Why::kSetting:
      return text + ", as CSCodePage says";
    case TitlesEncoding::Why::kFound:
      return text + ", found from the file's bytes";
    case TitlesEncoding::Why::kDefault:
      return text + ", the default: the file is plain ASCII";
  }
  return text;
}

const char* EncodingWhyWord(TitlesEncoding::Why why) {
  switch (why) {
    case TitlesEncoding::Why::kMark:
      return "mark";
    case TitlesEncoding::Why::kSetting:
      return "setting";
    case TitlesEncoding::Why::kFound:
      return "found";
    case TitlesEncoding::Why::kDefault:
      return "default";
  }
  return "default";
}

SimReport BuildReport(const SimRun& run) {
  SimReport report;
  report.disc = run.disc_title;
  report.tracks = run.track_titles;
  report.presses = run.press_count;
  report.time = run.end;
  report.title_cells = DiscCells(run.disc_title, run.track_titles);
  report.encoding = run.titles_notes.encoding;
  report.warnings = ReportWarnings(run);
  return report;
}

std::string RenderReport(const SimReport& report) {
  return std::string(kRuleWidth, '=') + "\n" + Titles(report) + "Sending takes " +
         FormatDuration(report.time) + " on a real deck, in " + std::to_string(report.presses) +
         " key presses.\nThe titles take " + std::to_string(report.title_cells) +
         " of the disc's " + std::to_string(kDiscTitleCells) + " title cells.\n" + ReadAs(report) +
         Warnings(report.warnings) +
         "Remember: a deck writes the titles to the disc only when the disc is ejected.\n";
}

}  // namespace corvane
