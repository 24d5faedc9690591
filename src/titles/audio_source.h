// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "titles/album.h"

namespace corvane::titles {

/// The tags of one audio file that a title is made of, in UTF-8; empty where the file has none.
struct AudioTags {
  std::string title;
  std::string artist;
  std::string album;
  std::string album_artist;
  int track = 0;  ///< 0 when the file has no track number
};

/// The tags of the audio file `path`, read with TagLib. Throws SourceError naming the file when
/// it cannot be read or TagLib does not know its kind.
AudioTags ReadAudioTags(const std::string& path);
/// The same for the open descriptor `fd` of the file named `path` in messages (a file opened
/// where no link may lead it astray); its kind is found from its contents.
AudioTags ReadAudioTags(int fd, const std::string& path);

/// Reads the tags of the audio file named `path`.
using TagReader = std::function<AudioTags(const std::string& path)>;

/// An album of the audio files `paths`. A file's track number is its tag's, else the leading
/// number of its name as rippers write it ("01 - Song.flac"). The album is in track-number order
/// when every file has a number, otherwise in the order given (with a notice); with
/// `in_given_order` (--renumber), in the order given whatever the numbers. A file without a title
/// tag is titled by its file name, without the number that is its track's (see FileNameTitle).
/// The disc title is the first album tag, %A the first album artist (or the artist when all files
/// share one). Messages name each file as `source` + ": " + its name when `source` is given,
/// otherwise by its path. `read` reads each file's tags (ReadAudioTags of the path without it).
Album ReadAudioFiles(const std::vector<std::string>& paths, const std::string& source,
                     Notices& notices, bool in_given_order = false, const TagReader& read = {});

/// The audio files of the folder `path` (not its subfolders, not hidden files), in file-name
/// order, made an album as ReadAudioFiles does. Throws SourceError when it holds none.
Album ReadAudioFolder(const std::string& path, Notices& notices, bool in_given_order = false);

}  // namespace corvane::titles
