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

/// The leading number of a tag such as DISCNUMBER ("2/3"), or 0.
int LeadingNumber(const std::string& text) {
  int number = 0;
  for (const char c : text) {
    if (c < '0' || c > '9' || number > 999) break;
    number = number * 10 + (c - '0');
  }
  return number;
}

/// The disc a file is of, for --disc: one that names none is of a single disc, the first.
int DiscOf(const AudioTags& tags) {
  return tags.disc > 0 ? tags.disc : 1;
}

/// The files of `choice.disc`, or all of them when it names none.
void KeepTheDisc(std::vector<std::string>& paths, std::vector<AudioTags>& tags,
                 const AudioChoice& choice, const std::string& source) {
  if (!choice.disc) return;
  std::vector<std::string> kept_paths;
  std::vector<AudioTags> kept_tags;
  for (size_t i = 0; i < paths.size(); ++i) {
    if (DiscOf(tags[i]) != *choice.disc) continue;
    kept_paths.push_back(paths[i]);
    kept_tags.push_back(tags[i]);
  }
  if (kept_paths.empty()) {
    throw SourceError((source.empty() ? paths.front() : source) + ": no file of disc " +
                      std::to_string(*choice.disc) + " (--disc)");
  }
  paths = std::move(kept_paths);
  tags = std::move(kept_tags);
}

/// How many discs the files are of: 1 when none names one.
size_t DiscCount(const std::vector<AudioTags>& tags) {
  std::vector<int> discs;
  for (const AudioTags& one : tags) discs.push_back(DiscOf(one));
  std::sort(discs.begin(), discs.end());
  return static_cast<size_t>(std::unique(discs.begin(), discs.end()) - discs.begin());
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
  return {Utf8(tag.title()),
          Utf8(tag.artist()),
          Utf8(tag.album()),
          Property(*file.file(), "ALBUMARTIST"),
          static_cast<int>(tag.track()),
          LeadingNumber(Property(*file.file(), "DISCNUMBER"))};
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

Album ReadAudioFiles(const std::vector<std::string>& given, const std::string& source,
                     Notices& notices, const AudioChoice& choice) {
  std::vector<std::string> paths = given;
  std::vector<AudioTags> tags;
  for (const std::string& path : paths) {
    tags.push_back(choice.read ? choice.read(path) : ReadAudioTags(path));
    const NamedTrack named = TrackOfFileName(path);
    if (tags.back().track <= 0) tags.back().track = named.number;
    if (tags.back().disc <= 0) tags.back().disc = named.disc;
  }
  KeepTheDisc(paths, tags, choice, source);
  const std::string& named = source.empty() ? paths.front() : source;
  std::vector<size_t> order(paths.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  const bool numbered = EveryFileNumbered(tags) && !choice.in_given_order;
  const size_t discs = DiscCount(tags);
  if (numbered) {
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      return std::pair(DiscOf(tags[a]), tags[a].track) < std::pair(DiscOf(tags[b]), tags[b].track);
    });
  } else if (!paths.empty() && !choice.in_given_order) {
    notices.push_back(named +
                      ": not every file has a track number; the files are numbered in the order " +
                      (source.empty() ? "given" : "of their names"));
  }
  // The tracks of a set of discs are numbered across it: the deck holds one disc.
  const bool across = numbered && discs > 1;
  if (across) {
    notices.push_back(named + ": the files of " + std::to_string(discs) +
                      " discs are numbered 1 to " + std::to_string(paths.size()) + " disc by disc" +
                      (choice.disc_option.empty()
                           ? std::string()
                           : "; " + choice.disc_option + " N takes only those of disc N"));
  }
  Album album;
  album.source = source;
  for (size_t position = 0; position < order.size(); ++position) {
    const AudioTags& one = tags[order[position]];
    const std::string& path = paths[order[position]];
    if (album.title.empty()) album.title = one.album;
    if (album.artist.empty()) album.artist = one.album_artist;
    const int place = static_cast<int>(position) + 1;
    const int number = numbered && !across ? one.track : place;
    // A name's number goes from its title where it is the file's own track number.
    const int own = numbered || choice.in_given_order ? one.track : place;
    const std::string entry =
        source.empty() ? path : std::filesystem::path(path).filename().string();
    album.tracks.push_back(
        {number, one.title.empty() ? FileNameTitle(path, own) : one.title, one.artist, entry});
  }
  if (album.artist.empty()) album.artist = CommonArtist(tags);
  return album;
}

Album ReadAudioFolder(const std::string& path, Notices& notices, const AudioChoice& choice) {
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
  std::sort(files.begin(), files.end(), NaturalLess);
  return ReadAudioFiles(files, path, notices, choice);
}

}  // namespace corvane::titles
