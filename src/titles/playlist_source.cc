// SPDX-License-Identifier: MIT
#include "titles/playlist_source.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string_view>

#include "titles/audio_source.h"
#include "titles/file_name.h"
#include "titles/source_file.h"

namespace corvane::titles {
namespace {

/// The text after `directive` ("#EXTALB:") at the start of `line`, or nothing.
std::optional<std::string> After(std::string_view line, std::string_view directive) {
  if (line.substr(0, directive.size()) != directive) return std::nullopt;
  return CleanText(std::string(line.substr(directive.size())));
}

/// What an #EXTINF line says of its entry.
struct Extinf {
  std::string title;
  std::string artist;  ///< empty when the line names none
};

/// The display title of "#EXTINF:<seconds> <attributes>,<title>": the text after the first comma
/// outside the attributes' quotes. Players write it "Artist - Title", which gives both.
Extinf ExtinfOf(std::string_view rest) {
  bool quoted = false;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '"') quoted = !quoted;
    if (rest[i] != ',' || quoted) continue;
    const std::string display = CleanText(std::string(rest.substr(i + 1)));
    const size_t dash = display.find(" - ");
    if (dash == std::string::npos) return {display, {}};
    Extinf both{CleanText(display.substr(dash + 3)), CleanText(display.substr(0, dash))};
    if (both.title.empty() || both.artist.empty()) return {display, {}};
    return both;
  }
  return {};
}

/// The file an entry names, relative to the playlist's folder; nothing for a URL. Playlists
/// written on Windows separate folders with '\\'.
std::optional<std::string> EntryFile(const std::string& playlist, std::string entry) {
  if (entry.find("://") != std::string::npos) return std::nullopt;
  std::replace(entry.begin(), entry.end(), '\\', '/');
  const std::filesystem::path path(entry);
  if (path.is_absolute()) return entry;
  return (std::filesystem::path(playlist).parent_path() / path).string();
}

/// The tags of the entry's file, or nothing when it cannot or may not be read.
std::optional<AudioTags> EntryTags(const std::optional<std::string>& file,
                                   const EntryCheck& may_read, const TagReader& read_tags) {
  if (!file || (may_read && !may_read(*file))) return std::nullopt;
  try {
    return read_tags ? read_tags(*file) : ReadAudioTags(*file);
  } catch (const SourceError&) {
    return std::nullopt;
  }
}

/// Reads the lines of one playlist into an album.
class PlaylistReader {
 public:
  PlaylistReader(const std::string& path, Notices& notices, const EntryCheck& may_read,
                 const TagReader& read_tags)
      : path_(path), notices_(notices), may_read_(may_read), read_tags_(read_tags) {
    album_.source = path;
  }

  void Line(const std::string& line, int number) {
    if (line.empty()) return;
    if (line.front() == '#') return Directive(line);
    Entry(line, number);
  }

  Album Finish() {
    if (album_.title.empty()) album_.title = extalb_.value_or(playlist_.value_or(tag_album_));
    if (album_.artist.empty()) album_.artist = tag_album_artist_;
    return album_;
  }

 private:
  void Directive(const std::string& line) {
    if (auto rest = After(line, "#EXTINF:")) extinf_ = ExtinfOf(*rest);
    if (auto rest = After(line, "#EXTALB:")) extalb_ = *rest;
    if (auto rest = After(line, "#PLAYLIST:")) playlist_ = *rest;
    if (auto rest = After(line, "#EXTART:")) album_.artist = *rest;
  }

  void Entry(const std::string& line, int number) {
    const std::string entry = "line " + std::to_string(number);
    const std::optional<AudioTags> tags = EntryTags(EntryFile(path_, line), may_read_, read_tags_);
    const Extinf extinf = extinf_.value_or(Extinf{});
    SourceTrack track{static_cast<int>(album_.tracks.size()) + 1, extinf.title, extinf.artist,
                      entry};
    if (tags) {
      if (track.title.empty()) track.title = tags->title;
      if (track.artist.empty()) track.artist = tags->artist;
      if (tag_album_.empty()) tag_album_ = tags->album;
      if (tag_album_artist_.empty()) tag_album_artist_ = tags->album_artist;
    } else if (!extinf_) {
      notices_.push_back(path_ + ": " + entry + ": cannot read the tags of " + line +
                         "; titled by its file name");
    }
    if (track.title.empty())
      track.title = FileNameTitle(EntryFile(path_, line).value_or(line), track.number);
    album_.tracks.push_back(track);
    extinf_.reset();
  }

  const std::string& path_;
  Notices& notices_;
  const EntryCheck& may_read_;
  const TagReader& read_tags_;
  Album album_;
  std::optional<Extinf> extinf_;
  std::optional<std::string> extalb_, playlist_;
  std::string tag_album_, tag_album_artist_;
};

}  // namespace

Album ParsePlaylist(const std::string& utf8, const std::string& path, const SourceContext& context,
                    Notices& notices) {
  PlaylistReader reader(path, notices, context.may_read, context.read_tags);
  std::istringstream lines(utf8);
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    reader.Line(CleanText(line), ++number);
  }
  return reader.Finish();
}

}  // namespace corvane::titles
