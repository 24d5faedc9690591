// SPDX-License-Identifier: MIT
#include "web/titles_table.h"

#include <unicode/utf8.h>

#include "charset/text_decoding.h"
#include "driver/title_line.h"
#include "driver/titles_encoding.h"
#include "titles/source_file.h"

namespace corvane::web {
namespace {

// Dropped by DiscOfTitlesText when present, and put first by TitlesFileOf.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr int kLastTrack = 255;

}  // namespace

nlohmann::json DiscJson(const Disc& disc) {
  nlohmann::json tracks = nlohmann::json::array();
  for (const TrackRow& row : disc.tracks) {
    tracks.push_back({{"track", row.track}, {"title", row.title}});
  }
  return {{"title", disc.title}, {"tracks", tracks}};
}

Disc DiscOfTitlesText(std::string_view utf8, LeftOut* left_out) {
  if (utf8.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    utf8.remove_prefix(kByteOrderMark.size());
  }
  utf8 = utf8.substr(0, utf8.find('\x1A'));  // the end of a DOS text file
  Disc disc;
  // One below the disc title's 0, so that a first line without a number lands on 0 and the next
  // such line on track 1.
  int previous = -1;
  int number = 0;
  while (!utf8.empty()) {
    ++number;
    const size_t end = std::min(utf8.find_first_of("\r\n"), utf8.size());
    const std::string_view raw = utf8.substr(0, end);
    utf8.remove_prefix(end);
    // CRLF is taken as one end, or its LF would count as an empty line and put `number` off; a
    // lone CR or LF ends a line too.
    if (utf8.substr(0, 2) == "\r\n") {
      utf8.remove_prefix(2);
    } else if (!utf8.empty()) {
      utf8.remove_prefix(1);
    }
    TitleLine line;
    if (!ParseTitleLine(LineAsRead(raw), line, true)) continue;
    const int track = line.Track != 0 ? line.Track : previous + 1;
    // `previous` stays at 255, so further lines without a number are left out too, until one names
    // its own track.
    if (track > kLastTrack) {
      if (left_out != nullptr && left_out->lines++ == 0) left_out->first_line = number;
      continue;
    }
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
    // Pushed together with each line of text, so that entry n - 1 belongs to line n.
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

std::string TitlesTextToUtf8(std::string_view bytes, const TitlesEncoding& encoding) {
  // `bytes` must be those the encoding was found from, as the mark's length is cut off unchecked.
  bytes.remove_prefix(ByteOrderMarkOf(encoding).size());
  std::string text, error;
  // When the bytes cannot be converted from their own code page, they are read as Win1250 instead.
  if (!ToUtf8(bytes, encoding.code_page, text, error)) ToUtf8(bytes, Win1250, text, error);
  return text;
}

}  // namespace corvane::web
