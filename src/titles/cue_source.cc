// SPDX-License-Identifier: MIT
#include "titles/cue_source.h"

#include <libcue.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>
#include <memory>
#include <sstream>
#include <string_view>

#include "titles/cue_limits.h"
#include "titles/source_file.h"

namespace corvane::titles {
namespace {

/// libcue writes its complaints ("3: syntax error") straight to stderr. While it parses, they go
/// to a temporary file instead, so that the caller words the message and nothing else reaches the
/// user's terminal.
class StderrCapture {
 public:
  StderrCapture() : file_(std::tmpfile()) {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    if (file_ != nullptr && saved_ >= 0) dup2(fileno(file_), STDERR_FILENO);
  }
  ~StderrCapture() {
    Restore();
    if (file_ != nullptr) std::fclose(file_);
  }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  /// Puts stderr back and returns what was written to it meanwhile.
  std::string Finish() {
    Restore();
    std::string text;
    if (file_ == nullptr) return text;
    std::rewind(file_);
    char buffer[512];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file_)) > 0) text.append(buffer, count);
    return text;
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
  }

  std::FILE* file_;
  int saved_ = -1;
};

/// Why libcue could not read the sheet: the first line that begins with no CUE command, or else
/// libcue's last complaint, without the line number in front, which libcue counts on from one
/// sheet to the next.
std::string ParseFailure(const std::string& sheet, const std::string& complaints) {
  std::istringstream lines(sheet);
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    std::istringstream words(line);
    std::string command;
    if (!(words >> command)) continue;
    for (char& c : command) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (std::find(std::begin(kCueCommands), std::end(kCueCommands), command) ==
        std::end(kCueCommands)) {
      return "line " + std::to_string(number) + ": \"" + CleanText(command) +
             "\" is no CUE sheet command";
    }
  }
  std::string_view text = complaints;
  while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  const size_t last = text.rfind('\n');
  text.remove_prefix(last == std::string_view::npos ? 0 : last + 1);
  const size_t colon = text.find(": ");
  if (colon != std::string_view::npos &&
      text.substr(0, colon).find_first_not_of("0123456789") == std::string_view::npos) {
    text.remove_prefix(colon + 2);
  }
  return "not a CUE sheet that can be read" +
         (text.empty() ? std::string() : " (libcue: " + CleanText(std::string(text)) + ")");
}

/// A CD-TEXT field with the sheet's escaped quotes (\", kept by libcue) made plain quotes.
std::string Field(const Cdtext* cdtext, Pti pti) {
  const char* value = cdtext == nullptr ? nullptr : cdtext_get(pti, cdtext);
  std::string text = value == nullptr ? "" : value;
  for (size_t at = text.find("\\\""); at != std::string::npos; at = text.find("\\\"", at + 1)) {
    text.erase(at, 1);
  }
  return CleanText(text);
}

}  // namespace

Album ParseCueSheet(const std::string& utf8, const std::string& path, Notices& notices) {
  // libcue reads a C string, which would end at the first NUL.
  if (utf8.find('\0') != std::string::npos) {
    throw SourceError(path + ": not a CUE sheet: it holds NUL bytes");
  }
  const CueForLibcue mended = CueTextForLibcue(utf8, path, notices);
  const std::string& sheet = mended.text;
  StderrCapture capture;
  std::unique_ptr<Cd, decltype(&cd_delete)> cd(cue_parse_string(sheet.c_str()), cd_delete);
  const std::string complaints = capture.Finish();
  if (cd == nullptr) throw SourceError(path + ": " + ParseFailure(sheet, complaints));

  Album album;
  album.source = path;
  album.title = Field(cd_get_cdtext(cd.get()), PTI_TITLE);
  album.artist = Field(cd_get_cdtext(cd.get()), PTI_PERFORMER);
  for (int i = 1; i <= cd_get_ntrack(cd.get()); ++i) {
    const Cdtext* cdtext = track_get_cdtext(cd_get_track(cd.get(), i));
    // The sheet's own number, which libcue does not tell (TRACK 02 and 05 stay 2 and 5).
    const size_t at = static_cast<size_t>(i - 1);
    const int number =
        at < mended.numbers.size() && mended.numbers[at] > 0 ? mended.numbers[at] : i;
    SourceTrack track{number, Field(cdtext, PTI_TITLE), Field(cdtext, PTI_PERFORMER),
                      "track " + std::to_string(number)};
    album.tracks.push_back(track);
  }
  return album;
}

}  // namespace corvane::titles
