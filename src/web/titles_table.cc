// SPDX-License-Identifier: MIT
#include "web/titles_table.h"

#include <unicode/utf8.h>

#include "charset/code_page_chars.h"
#include "driver/title_line.h"
#include "titles/source_file.h"
#include "titles/text_encoding.h"

namespace corvane::web {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr int kLastTrack = 255;

std::string Utf8Of(UChar32 c) {
  char bytes[U8_MAX_LENGTH];
  int32_t length = 0;
  UBool error = false;
  U8_APPEND(bytes, length, U8_MAX_LENGTH, c, error);
  return error ? "?" : std::string(bytes, static_cast<size_t>(length));
}

}  // namespace

nlohmann::json DiscJson(const Disc& disc) {
  nlohmann::json tracks = nlohmann::json::array();
  for (const TrackRow& row : disc.tracks) {
    tracks.push_back({{"track", row.track}, {"title", row.title}});
  }
  return {{"title", disc.title}, {"tracks", tracks}};
}

Disc DiscOfTitlesText(std::string_view utf8) {
  if (utf8.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    utf8.remove_prefix(kByteOrderMark.size());
  }
  utf8 = utf8.substr(0, utf8.find('\x1A'));  // the end of a DOS text file
  Disc disc;
  int previous = -1;
  while (!utf8.empty()) {
    const size_t end = std::min(utf8.find_first_of("\r\n"), utf8.size());
    const std::string_view raw = utf8.substr(0, end);
    utf8.remove_prefix(end);
    if (utf8.substr(0, 2) == "\r\n") {
      utf8.remove_prefix(2);
    } else if (!utf8.empty()) {
      utf8.remove_prefix(1);
    }
    TitleLine line;
    if (!ParseTitleLine(LineAsRead(raw), line, true)) continue;
    const int track = line.Track != 0 ? line.Track : previous + 1;
    if (track > kLastTrack) continue;
    previous = track;
    if (track == 0) {
      disc.title = line.Title;
    } else {
      disc.tracks.push_back({track, line.Title});
    }
  }
  return disc;
}

TitlesFile TitlesFileOf(const Disc& disc) {
  TitlesFile file{std::string(kByteOrderMark), {}};
  const std::string title = titles::CleanText(disc.title);
  if (!title.empty()) {
    file.text += title + "\n";
    file.line_rows.push_back(-1);
  }
  for (size_t i = 0; i < disc.tracks.size(); ++i) {
    const std::string text = titles::CleanText(disc.tracks[i].title);
    if (text.empty()) continue;
    file.text += std::to_string(disc.tracks[i].track) + ") " + text + "\n";
    file.line_rows.push_back(static_cast<int>(i));
  }
  return file;
}

std::string TitlesTextToUtf8(std::string_view bytes, int code_page) {
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark || titles::IsUtf8(bytes)) {
    return std::string(bytes);
  }
  CodePageChars chars{};
  std::string error;
  const bool known = CodePageCharacters(static_cast<CodePageId>(code_page), chars, error);
  std::string text;
  for (char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x80) {
      text += c;
    } else {
      text += known && chars[byte] > 0 ? Utf8Of(chars[byte]) : "?";
    }
  }
  return text;
}

}  // namespace corvane::web
