// SPDX-License-Identifier: MIT
#include "titles/audio_source.h"

#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <taglib/tfilestream.h>
#include <taglib/tpropertymap.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "titles/file_name.h"
#include "titles/source_file.h"
#include "titles/source_kinds.h"

namespace corvane::titles {
namespace {

std::string Utf8(const TagLib::String& text) {
  return CleanText(text.to8Bit(true));
}

/// The first value of a property such as ALBUMARTIST, which not every kind of tag has a field for.
std::string Property(const TagLib::File& file, const char* key) {
  const TagLib::PropertyMap properties = file.properties();
  const auto found = properties.find(key);
  if (found == properties.end() || found->second.isEmpty()) return {};
  return Utf8(found->second.front());
}

/// The shared artist of `tags`, or empty when they differ.
std::string CommonArtist(const std::vector<AudioTags>& tags) {
  for (const AudioTags& one : tags) {
    if (one.artist != tags.front().artist) return {};
  }
  return tags.empty() ? std::string() : tags.front().artist;
}

bool EveryFileNumbered(const std::vector<AudioTags>& tags) {
  return std::all_of(tags.begin(), tags.end(), [](const AudioTags& one) { return one.track > 0; });
}

}  // namespace

namespace {

AudioTags TagsOf(const TagLib::FileRef& file, const std::string& path) {
  // The audio properties tell a real file from one that only has the right suffix.
  if (file.isNull() || file.tag() == nullptr || file.audioProperties() == nullptr ||
      file.audioProperties()->sampleRate() <= 0) {
    throw SourceError(path + ": not an audio file whose tags can be read");
  }
  const TagLib::Tag& tag = *file.tag();
  return {Utf8(tag.title()), Utf8(tag.artist()), Utf8(tag.album()),
          Property(*file.file(), "ALBUMARTIST"), static_cast<int>(tag.track())};
}

}  // namespace

AudioTags ReadAudioTags(const std::string& path) {
  CheckRegularFile(path);  // a FIFO named like an audio file must not hold the program
  const TagLib::FileRef file(path.c_str(), true, TagLib::AudioProperties::Fast);
  return TagsOf(file, path);
}

AudioTags ReadAudioTags(int fd, const std::string& path) {
  struct stat info {};
  if (fstat(fd, &info) != 0) throw SourceError(path + ": cannot read: " + std::strerror(errno));
  if (!S_ISREG(info.st_mode)) throw SourceError(path + ": cannot read: it is no regular file");
  // The stream reads the descriptor and leaves it open; its kind is found from its contents.
  TagLib::FileStream stream(fd, true);
  const TagLib::FileRef file(&stream, true, TagLib::AudioProperties::Fast);
  return TagsOf(file, path);
}

Album ReadAudioFiles(const std::vector<std::string>& paths, const std::string& source,
                     Notices& notices, bool in_given_order, const TagReader& read) {
  std::vector<AudioTags> tags;
  for (const std::string& path : paths) {
    tags.push_back(read ? read(path) : ReadAudioTags(path));
    if (tags.back().track <= 0) tags.back().track = TrackOfFileName(path).number;
  }
  std::vector<size_t> order(paths.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  const bool numbered = EveryFileNumbered(tags) && !in_given_order;
  if (numbered) {
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return tags[a].track < tags[b].track; });
  } else if (!paths.empty() && !in_given_order) {
    notices.push_back((source.empty() ? paths.front() : source) +
                      ": not every file has a track number; the files are numbered in the order " +
                      (source.empty() ? "given" : "of their names"));
  }
  Album album;
  album.source = source;
  for (size_t position = 0; position < order.size(); ++position) {
    const AudioTags& one = tags[order[position]];
    const std::string& path = paths[order[position]];
    if (album.title.empty()) album.title = one.album;
    if (album.artist.empty()) album.artist = one.album_artist;
    const int number = numbered ? one.track : static_cast<int>(position) + 1;
    const std::string entry =
        source.empty() ? path : std::filesystem::path(path).filename().string();
    album.tracks.push_back({number, one.title.empty() ? FileNameTitle(path, one.track) : one.title,
                            one.artist, entry});
  }
  if (album.artist.empty()) album.artist = CommonArtist(tags);
  return album;
}

Album ReadAudioFolder(const std::string& path, Notices& notices, bool in_given_order) {
  std::vector<std::string> files;
  std::error_code error;
  std::filesystem::directory_iterator it(path, error), end;
  for (; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.front() == '.' || !IsAudioFileName(name)) continue;
    // An entry's own fault (a link that leads nowhere or in a circle) is no fault of the
    // folder's reading, whichever entry it is.
    std::error_code entry_error;
    const bool regular = it->is_regular_file(entry_error);
    if (entry_error) {
      notices.push_back(path + ": " + name +
                        ": skipped, it cannot be read: " + entry_error.message());
    } else if (regular) {
      files.push_back(it->path().string());
    }
  }
  if (error) throw SourceError(path + ": cannot read the folder: " + error.message());
  if (files.empty()) throw SourceError(path + ": no audio files in the folder");
  std::sort(files.begin(), files.end());
  return ReadAudioFiles(files, path, notices, in_given_order);
}

}  // namespace corvane::titles
