// SPDX-License-Identifier: MIT
#include "titles/playlist_source.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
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

/// The display title of "#EXTINF:<seconds> <attributes>,<title>": the text after the first comma
/// outside the attributes' quotes. Players write it "Artist - Title", which gives both.
PlaylistEntry ExtinfOf(std::string_view rest) {
  PlaylistEntry entry;
  bool quoted = false;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '"') quoted = !quoted;
    if (rest[i] != ',' || quoted) continue;
    const std::string display = CleanText(std::string(rest.substr(i + 1)));
    entry.title = display;
    const size_t dash = display.find(" - ");
    if (dash == std::string::npos) return entry;
    const std::string title = CleanText(display.substr(dash + 3));
    const std::string artist = CleanText(display.substr(0, dash));
    if (title.empty() || artist.empty()) return entry;
    entry.title = title;
    entry.artist = artist;
    return entry;
  }
  return entry;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/// `text` with its percent escapes ("%20") made the bytes they stand for; an escape that is none
/// stays as it is.
std::string PercentDecoded(std::string_view text) {
  std::string decoded;
  for (size_t i = 0; i < text.size(); ++i) {
    const int high = text[i] == '%' && i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
    const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
    if (low < 0) {
      decoded += text[i];
      continue;
    }
    decoded += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return decoded;
}

/// The scheme of a URL ("http" of "http://..."), in lower case; empty for a path.
std::string SchemeOf(std::string_view location) {
  const size_t colon = location.find("://");
  if (colon == std::string_view::npos || colon == 0) return {};
  std::string scheme;
  for (const char c : location.substr(0, colon)) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
    scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return scheme;
}

/// Where an entry's location leads: a file of this machine, or a URL of another place.
struct Place {
  std::optional<std::string> file;  ///< nothing for a URL of another place, or no file at all
  std::string name;                 ///< what it is titled by without other words: its file name
};

/// The file a file:// URL names ("file:///music/a%20b.mp3", "file://localhost/..."), percent
/// escapes decoded; nothing for one of another host or with a NUL in it.
std::optional<std::string> FileOfUrl(std::string_view url) {
  std::string_view rest = url.substr(std::string_view("file://").size());
  const size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view host = rest.substr(0, slash);
  if (!host.empty() && host != "localhost") return std::nullopt;
  std::string path = PercentDecoded(rest.substr(slash));
  if (path.find('\0') != std::string::npos) return std::nullopt;
  return path;
}

/// The last part of a URL's path, without its query, percent escapes decoded: a stream's name.
std::string NameOfUrl(std::string_view url) {
  std::string_view rest = url.substr(url.find("://") + 3);
  rest = rest.substr(0, rest.find_first_of("?#"));
  while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  const size_t slash = rest.rfind('/');
  return PercentDecoded(slash == std::string_view::npos ? rest : rest.substr(slash + 1));
}

Place PlaceOf(const std::string& playlist, const std::string& location, bool uri) {
  const std::string scheme = SchemeOf(location);
  if (scheme == "file") {
    const std::optional<std::string> file = FileOfUrl(location);
    return {file, file ? *file : NameOfUrl(location)};
  }
  if (!scheme.empty()) return {std::nullopt, NameOfUrl(location)};
  std::string entry = uri ? PercentDecoded(location) : location;
  if (entry.find('\0') != std::string::npos) return {std::nullopt, NameOfUrl("x://" + location)};
  std::replace(entry.begin(), entry.end(), '\\', '/');
  const std::filesystem::path path(entry);
  if (path.is_absolute()) return {entry, entry};
  const std::string file = (std::filesystem::path(playlist).parent_path() / path).string();
  return {file, file};
}

/// The tags of the entry's file, or nothing when it cannot or may not be read.
std::optional<AudioTags> EntryTags(const std::optional<std::string>& file,
                                   const EntryCheck& may_read, const TagReader& read) {
  if (!file || (may_read && !may_read(*file))) return std::nullopt;
  try {
    return read ? read(*file) : ReadAudioTags(*file);
  } catch (const SourceError&) {
    return std::nullopt;
  }
}

}  // namespace

Album PlaylistAlbum(const std::string& path, const std::vector<PlaylistEntry>& entries,
                    const PlaylistDisc& disc, const SourceContext& context, Notices& notices) {
  Album album;
  album.source = path;
  std::string tag_album, tag_album_artist;
  for (const PlaylistEntry& one : entries) {
    const Place place = PlaceOf(path, one.location, one.uri);
    const std::optional<AudioTags> tags =
        EntryTags(place.file, context.may_read, context.audio.read);
    SourceTrack track{static_cast<int>(album.tracks.size()) + 1, one.title, one.artist, one.entry};
    if (tags) {
      if (track.title.empty()) track.title = tags->title;
      if (track.artist.empty()) track.artist = tags->artist;
      if (tag_album.empty()) tag_album = tags->album;
      if (tag_album_artist.empty()) tag_album_artist = tags->album_artist;
    } else if (one.title.empty()) {
      notices.push_back(
          path + ": " + one.entry + ": " +
          (place.file ? "cannot read the tags of " + one.location + "; titled by its file name"
                      : one.location + " is no file here; titled by its name"));
    }
    if (track.title.empty()) track.title = FileNameTitle(place.name, track.number);
    album.tracks.push_back(track);
  }
  album.title = disc.title.empty() ? tag_album : disc.title;
  album.artist = disc.artist.empty() ? tag_album_artist : disc.artist;
  return album;
}

Album ParsePlaylist(const std::string& utf8, const std::string& path, const SourceContext& context,
                    Notices& notices) {
  std::vector<PlaylistEntry> entries;
  std::optional<PlaylistEntry> extinf;
  std::optional<std::string> extalb, playlist;
  PlaylistDisc disc;
  std::istringstream lines(utf8);
  int number = 0;
  for (std::string text; std::getline(lines, text);) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const std::string line = CleanText(text);
    ++number;
    if (line.empty()) continue;
    if (line.front() != '#') {
      PlaylistEntry entry = extinf.value_or(PlaylistEntry{});
      entry.location = line;
      entry.entry = "line " + std::to_string(number);
      entries.push_back(entry);
      extinf.reset();
      continue;
    }
    if (auto rest = After(line, "#EXTINF:")) extinf = ExtinfOf(*rest);
    if (auto rest = After(line, "#EXTALB:")) extalb = *rest;
    if (auto rest = After(line, "#PLAYLIST:")) playlist = *rest;
    if (auto rest = After(line, "#EXTART:")) disc.artist = *rest;
  }
  disc.title = extalb.value_or(playlist.value_or(""));
  return PlaylistAlbum(path, entries, disc, context, notices);
}

Album ParsePls(const std::string& utf8, const std::string& path, const SourceContext& context,
               Notices& notices) {
  std::map<long, PlaylistEntry> numbered;
  bool section = false;
  std::istringstream lines(utf8);
  int line_number = 0;
  for (std::string text; std::getline(lines, text);) {
    ++line_number;
    const std::string line = CleanText(text);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      std::string name = line;
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      section = name == "[playlist]";
      continue;
    }
    const size_t equals = line.find('=');
    if (!section || equals == std::string::npos) continue;
    std::string key = CleanText(line.substr(0, equals));
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string value = CleanText(line.substr(equals + 1));
    const bool file = key.rfind("file", 0) == 0, title = key.rfind("title", 0) == 0;
    const std::string digits = key.substr(file ? 4 : title ? 5 : key.size());
    if (digits.empty() || digits.size() > 6 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    PlaylistEntry& entry = numbered[std::stol(digits)];
    if (file) {
      entry.location = value;
      entry.entry = "line " + std::to_string(line_number);
    } else {
      entry.title = value;
    }
  }
  if (!section) throw SourceError(path + ": not a PLS playlist: it has no [playlist] section");
  std::vector<PlaylistEntry> entries;
  for (const auto& [number, entry] : numbered) {
    if (!entry.location.empty()) entries.push_back(entry);
  }
  return PlaylistAlbum(path, entries, {}, context, notices);
}

}  // namespace corvane::titles
