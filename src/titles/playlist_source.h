// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>

#include "titles/album.h"

namespace corvane::titles {

/// The tracks of an M3U or M3U8 playlist, in the order of its entries (the first entry is track
/// 1). A track's title is that of its #EXTINF line; without one, the title tag of the entry's file
/// (a path relative to the playlist's folder, or absolute), and without that, the entry's file
/// name. The artist comes from the file's tags. The disc title is #EXTALB, else #PLAYLIST, else the
/// album tag of the first file that has one; %A is #EXTART, else the files' album artist. An entry
/// whose file cannot be read is titled all the same, with a notice when it has no #EXTINF title.
Album ReadPlaylist(const std::string& path, const std::string& charset, Notices& notices);

/// Whether the file of an entry may be read for its tags (corvane-web reads none outside its
/// music folder); an entry whose file may not is titled as one whose file cannot be read.
using EntryCheck = std::function<bool(const std::string& file)>;

/// The same for the playlist's text `utf8`, named `path` in messages and for entries relative
/// to its folder, with the files of its entries read only where `may_read` allows.
Album ParsePlaylist(const std::string& utf8, const std::string& path, Notices& notices,
                    const EntryCheck& may_read);

}  // namespace corvane::titles
