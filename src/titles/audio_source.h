// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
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
  int disc = 0;   ///< of a set of discs (DISCNUMBER); 0 when the file names none
};

/// Reads the tags of the audio file named `path`.
using TagReader = std::function<AudioTags(const std::string& path)>;

/// How the audio files of an album are ordered and numbered, as the command line says, and
/// read.
struct AudioChoice {
  /// --renumber: in the order given or found, whatever their track numbers.
  bool in_given_order = false;
  /// --disc: only the files of this disc of a set (a file that names no disc is of disc 1).
  std::optional<int> disc;
  /// How the user takes one disc of a set ("--disc"), said when a set is numbered across;
  /// empty where there is no way.
  std::string disc_option;
  /// Reads each file's tags, and a playlist entry's (ReadAudioTags of its path without it):
  /// corvane-web opens each beneath its music folder.
  TagReader read;
};

/// The tags of the audio file `path`, read with TagLib. Throws SourceError naming the file when
/// it cannot be read or TagLib does not know its kind.
AudioTags ReadAudioTags(const std::string& path);
/// The same for the open descriptor `fd` of the file named `path` in messages (a file opened
/// where no link may lead it astray); its kind is found from its contents.
AudioTags ReadAudioTags(int fd, const std::string& path);

/// An album of the audio files `paths`. A file's track number is its tag's, else the leading
/// number of its name as rippers write it ("01 - Song.flac"), and its disc its DISCNUMBER tag's,
/// else that of a disc-track name ("1-01 Opening.mp3"). The album is in track-number order when
/// every file has a number, otherwise in the order given (with a notice); with
/// `choice.in_given_order` (--renumber), in the order given whatever the numbers. The files of
/// more than one disc go disc by disc and are numbered 1, 2, 3... across the set (with a
/// notice), or only those of `choice.disc` are taken, by their own numbers. A file without a
/// title tag is titled by its file name, without the number that is its track's (see
/// FileNameTitle). The disc title is the first album tag, %A the first album artist (or the
/// artist when all files share one). Messages name each file as `source` + ": " + its name when
/// `source` is given, otherwise by its path. Throws SourceError when no file is of
/// `choice.disc`.
Album ReadAudioFiles(const std::vector<std::string>& paths, const std::string& source,
                     Notices& notices, const AudioChoice& choice = {});

/// The audio files of the folder `path` (not its subfolders, not hidden files), in the natural
/// order of their names (NaturalLess), made an album as ReadAudioFiles does. Throws SourceError
/// when it holds none.
Album ReadAudioFolder(const std::string& path, Notices& notices, const AudioChoice& choice = {});

}  // namespace corvane::titles
