// SPDX-License-Identifier: MIT
#include "web/importer.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>

#include "charset/code_page.h"
#include "driver/titles_encoding.h"
#include "titles/album.h"
#include "titles/audio_source.h"
#include "titles/file_name.h"
#include "titles/read_source.h"
#include "titles/source_file.h"
#include "titles/source_kinds.h"
#include "titles/title_format.h"
#include "titles/titles_writer.h"

namespace corvane::web {
namespace {

namespace fs = std::filesystem;

/// The CUE reader takes the process's stderr for a moment to hear libcue's complaints: one
/// import at a time.
std::mutex import_mutex;

/// What the page opens besides the sources corvane-titles reads: a titles file itself.
constexpr std::string_view kTitlesFileSuffix = "txt";

Imported FromAlbum(const titles::Album& album, const ImportOptions& options,
                   const std::string& origin, titles::Notices& notices) {
  if (const std::optional<std::string> problem = titles::CheckFormat(options.format)) {
    throw titles::SourceError("the format " + options.format + ": " + *problem);
  }
  titles::WriteOptions write;
  write.format = options.format;
  write.fit = options.fit;
  const std::string text = titles::WriteTitlesFile(album, write, origin, notices);
  return {DiscOfTitlesText(text), notices};
}

/// The tags of `relative`, a file of the music folder, opened beneath it.
titles::AudioTags MusicFileTags(const MusicFolder& music, const std::string& relative) {
  const UniqueFd file = music.Open(relative, O_RDONLY | O_NONBLOCK);
  if (!file) throw titles::SourceError(relative + ": cannot read: " + std::strerror(errno));
  return titles::ReadAudioTags(file.get(), relative);
}

/// Whether a playlist's entry `file` is a file inside the music folder.
bool MayRead(const MusicFolder& music, const std::string& file) {
  const std::optional<std::string> relative = music.RelativeOfPath(file);
  return relative && static_cast<bool>(music.Open(*relative, O_PATH));
}

/// A text source, read by corvane-titles' reader of its kind. Its character set is found from
/// its bytes alone: the page offers no choice of it, and the server's locale is not the
/// browser's.
Imported FromSource(const titles::SourceKind& kind, const std::string& name, std::string_view bytes,
                    const ImportOptions& options, const MusicFolder& music) {
  titles::Notices notices;
  titles::SourceContext context;
  // A playlist's entries are read only inside the music folder, each opened beneath it.
  context.may_read = [&music](const std::string& file) { return MayRead(music, file); };
  context.audio.read = [&music](const std::string& file) {
    return MusicFileTags(music, music.RelativeOfPath(file).value_or(""));
  };
  const titles::Album album = titles::ParseSource(kind, bytes, name, context, notices);
  return FromAlbum(album, options, fs::path(name).filename().string(), notices);
}

/// A titles file, read as corvane reads it; a code page found from its bytes is named, as
/// corvane-titles names a source's, so that a wrong guess shows in the table's notices.
Imported FromTitlesFile(std::string_view bytes, const TitlesReading& reading,
                        const std::string& shown) {
  // The start corvane looks at, and whether it takes it as cut off, as corvane does.
  const std::string_view head = bytes.substr(0, kTitlesEncodingLookahead);
  const TitlesEncoding encoding =
      TitlesEncodingOf(head, head.size() == kTitlesEncodingLookahead, reading.settings,
                       reading.source, reading.locale);
  LeftOut left_out;
  Imported imported{DiscOfTitlesText(TitlesTextToUtf8(bytes, encoding), &left_out), {}};
  if (encoding.why == TitlesEncoding::Why::kFound && encoding.code_page != Utf8) {
    std::string notice = shown + ": read as " + CodePageName(encoding.code_page);
    if (encoding.close) {
      notice += std::string(", a close call: it reads as well in ") + CodePageName(*encoding.close);
    }
    imported.notices.push_back(notice);
  }
  if (imported.disc.title.empty() && imported.disc.tracks.empty()) {
    imported.notices.push_back("no titles in it");
  }
  if (left_out.lines > 0) {
    std::string notice = std::to_string(left_out.lines);
    notice += left_out.lines == 1 ? " line is" : " lines are";
    notice += " left out, from line " + std::to_string(left_out.first_line) +
              " on: they would be tracks after 255, the last a disc holds";
    imported.notices.push_back(notice);
  }
  return imported;
}

/// The audio files of the folder `folder` of the music folder that open inside it, hidden ones
/// left out, in the natural order of their names, as corvane-titles takes a folder.
std::vector<std::string> AudioFiles(const MusicFolder& music, const std::string& folder) {
  std::vector<std::string> files;
  for (const MusicFolder::Entry& entry : music.List(folder)) {
    if (!entry.folder && titles::IsAudioFileName(entry.name)) {
      files.push_back(folder.empty() ? entry.name : folder + "/" + entry.name);
    }
  }
  std::sort(files.begin(), files.end(), titles::NaturalLess);
  return files;
}

}  // namespace

bool Importable(const std::string& name) {
  return titles::SourceKindOf(name) != nullptr || titles::LowerSuffix(name) == kTitlesFileSuffix;
}

std::string UploadAccept() {
  std::string accept(1, '.');
  accept += kTitlesFileSuffix;
  for (const titles::SourceKind& kind : titles::SourceKinds()) {
    if (kind.parse == nullptr) continue;
    for (const std::string_view suffix : kind.suffixes) {
      if (!suffix.empty()) accept.append(",.").append(suffix);
    }
  }
  return accept + ",text/plain";
}

std::string UploadKinds() {
  return "A titles file, " + titles::TextSourcesOne(" or ");
}

Imported ImportUpload(const std::string& name, std::string_view bytes, const ImportOptions& options,
                      const TitlesReading& reading, const MusicFolder& music) {
  const std::lock_guard lock(import_mutex);
  const titles::SourceKind* kind = titles::TextSourceOf(name);
  const std::string shown = fs::path(name).filename().string();
  if (kind == nullptr) return FromTitlesFile(bytes, reading, shown);
  // The playlist stands nowhere on this machine: its relative entries lead nowhere, and only
  // absolute ones into the music folder are read.
  return FromSource(*kind, shown, bytes, options, music);
}

Imported ImportFromMusic(const MusicFolder& music, const UniqueFd& source, const std::string& shown,
                         const ImportOptions& options, const TitlesReading& reading) {
  const std::lock_guard lock(import_mutex);
  struct stat info {};
  if (fstat(source.get(), &info) != 0) {
    throw titles::SourceError(shown + ": cannot read: " + std::strerror(errno));
  }
  if (S_ISDIR(info.st_mode)) {
    const std::vector<std::string> files = AudioFiles(music, shown);
    if (files.empty()) throw titles::SourceError(shown + ": no audio files in the folder");
    titles::Notices notices;
    titles::AudioChoice choice;
    choice.read = [&music](const std::string& file) { return MusicFileTags(music, file); };
    const titles::Album album = titles::ReadAudioFiles(files, shown, notices, choice);
    return FromAlbum(album, options, shown, notices);
  }
  if (!S_ISREG(info.st_mode)) {
    throw titles::SourceError(shown + ": cannot read: it is no regular file");
  }
  if (titles::IsAudioFileName(shown)) {
    titles::Notices notices;
    titles::AudioChoice choice;
    choice.read = [&source](const std::string& path) {
      return titles::ReadAudioTags(source.get(), path);
    };
    const titles::Album album = titles::ReadAudioFiles({shown}, "", notices, choice);
    return FromAlbum(album, options, shown, notices);
  }
  // Sheets and playlists are named by their real path, against which a playlist's relative
  // entries are found (and then read only inside the music folder).
  const std::string path = (music.real() / shown).string();
  const std::string bytes = titles::ReadWholeFile(source.get(), path);
  const titles::SourceKind* kind = titles::TextSourceOf(path);
  if (kind == nullptr) return FromTitlesFile(bytes, reading, shown);
  return FromSource(*kind, path, bytes, options, music);
}

}  // namespace corvane::web
