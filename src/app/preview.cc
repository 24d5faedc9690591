// SPDX-License-Identifier: MIT
#include "app/preview.h"

#include <sstream>

#include "platform/program_voice.h"
#include "remote/transmitter.h"

namespace corvane {

MachineTime Preview::LeftAtTitle(size_t index) const {
  if (index == 0 || run.sent_titles.empty()) return run.end;
  if (index > run.sent_titles.size()) return 0;
  return run.end - run.sent_titles[index - 1].end;
}

Preview MakePreview(const std::vector<std::string>& args, const RunOptions& options,
                    const SimSetup& setup) {
  Preview preview;
  std::ostringstream err;
  preview.run = RunOnVirtualDeck(args, err, nullptr, setup, options);
  preview.report = BuildReport(preview.run);
  preview.err = err.str();
  return preview;
}

namespace {

/// "through the Broadlink device at 192.168.1.5": how the codes go out, when not through the
/// parallel port, from the settings.
std::string Through(const Settings& settings) {
  const std::string device = TransmitterDescription(settings);
  return device.empty() ? "" : "through " + device;
}

}  // namespace

std::string PreviewText(const Preview& preview, const std::string& given_how) {
  const std::string how = given_how.empty() ? Through(preview.run.settings) : given_how;
  const size_t titles = preview.run.sent_titles.size();
  const std::string summary =
      "sending " + std::to_string(titles) + (titles == 1 ? " title" : " titles") + " in " +
      std::to_string(preview.report.presses) +
      (preview.report.presses == 1 ? " key press " : " key presses ") +
      (how.empty() ? "" : how + " ") + "takes " + FormatDuration(preview.report.time);
  std::string text = kCorvane.Message(summary) + "\n";
  // A code page found from the bytes is named, so that a wrong guess shows before anything is
  // sent; UTF-8 and what the user chose need no word.
  const std::optional<TitlesEncoding>& encoding = preview.report.encoding;
  if (encoding && encoding->why == TitlesEncoding::Why::kFound && encoding->code_page != Utf8) {
    text += kCorvane.Message("the titles file is read as " + EncodingText(*encoding) +
                             "; CSCodePage names another") +
            "\n";
  }
  for (const std::string& warning : preview.report.warnings) {
    text += kCorvane.Warning(warning) + "\n";
  }
  return text;
}

}  // namespace corvane
