// SPDX-License-Identifier: MIT
#include "titles/source_kinds.h"

#include <algorithm>
#include <vector>

#include "titles/csv_source.h"
#include "titles/cue_source.h"
#include "titles/playlist_source.h"
#include "titles/source_file.h"

namespace corvane::titles {
namespace {

Album CueText(const std::string& text, const std::string& name, const SourceContext&,
              Notices& notices) {
  return ParseCueSheet(text, name, notices);
}

Album CsvText(const std::string& text, const std::string& name, const SourceContext& context,
              Notices& notices) {
  return ParseCsv(text, name, notices, context.columns);
}

constexpr SourceKind kKinds[] = {
    {{"cue"}, "a CUE sheet", "CUE sheets", "sheet", CueText},
    {{"m3u", "m3u8"},
     "an M3U or M3U8 playlist",
     "M3U and M3U8 playlists",
     "playlist",
     ParsePlaylist},
    {{"xspf"}, "an XSPF playlist", "XSPF playlists", "playlist", ParseXspf},
    {{"pls"}, "a PLS playlist", "PLS playlists", "playlist", ParsePls},
    {{"csv"}, "a CSV file", "CSV files", "CSV file", CsvText, true},
    // The audio files whose tags TagLib reads.
    {{"flac"}, {}, "FLAC", {}, nullptr},
    {{"mp3"}, {}, "MP3", {}, nullptr},
    {{"ogg", "oga"}, {}, "Ogg Vorbis", {}, nullptr},
    {{"opus"}, {}, "Opus", {}, nullptr},
    {{"m4a", "mp4"}, {}, "M4A", {}, nullptr},
    {{"wav"}, {}, "WAV", {}, nullptr},
};

/// `items` joined by ", ", the last two by `last`: "a, b and c".
std::string Joined(const std::vector<std::string_view>& items, std::string_view last) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? last : std::string_view(", ");
    text += items[i];
  }
  return text;
}

/// A field of every text source's row, or of every audio file's.
template <typename Field>
std::vector<std::string_view> Fields(bool text, Field field) {
  std::vector<std::string_view> fields;
  for (const SourceKind& kind : kKinds) {
    if ((kind.parse != nullptr) == text) fields.push_back(kind.*field);
  }
  return fields;
}

}  // namespace

std::span<const SourceKind> SourceKinds() {
  return kKinds;
}

const SourceKind* SourceKindOf(const std::string& path) {
  const std::string suffix = LowerSuffix(path);
  if (suffix.empty()) return nullptr;
  for (const SourceKind& kind : kKinds) {
    if (std::find(kind.suffixes.begin(), kind.suffixes.end(), suffix) != kind.suffixes.end()) {
      return &kind;
    }
  }
  return nullptr;
}

const SourceKind* TextSourceOf(const std::string& path) {
  const SourceKind* kind = SourceKindOf(path);
  return kind != nullptr && kind->parse != nullptr ? kind : nullptr;
}

bool IsAudioFileName(const std::string& path) {
  const SourceKind* kind = SourceKindOf(path);
  return kind != nullptr && kind->parse == nullptr;
}

std::string SourceWords(std::string_view more) {
  std::vector<std::string_view> words;
  for (const std::string_view word : Fields(true, &SourceKind::word)) {
    if (std::find(words.begin(), words.end(), word) == words.end()) words.push_back(word);
  }
  if (!more.empty()) words.push_back(more);
  std::string text = "a ";
  return text += Joined(words, " or ");
}

std::string TextSourcesOne(std::string_view last) {
  return Joined(Fields(true, &SourceKind::one), last);
}

std::string EveryKindMany() {
  std::vector<std::string_view> kinds = Fields(true, &SourceKind::many);
  kinds.push_back("folders");
  return Joined(kinds, ", ") + " and " + Joined(Fields(false, &SourceKind::many), " and ") +
         " files";
}

}  // namespace corvane::titles
