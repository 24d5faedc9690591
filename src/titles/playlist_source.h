// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "titles/album.h"
#include "titles/source_kinds.h"

namespace corvane::titles {

/// The tracks of the M3U or M3U8 playlist `utf8` (its text made UTF-8), named `path` in messages
/// and for entries relative to its folder, in the order of its entries (the first entry is track
/// 1). A track's title is that of its #EXTINF line; without one, the title tag of the entry's file
/// (a path relative to the playlist's folder, or absolute), and without that, the entry's file
/// name. The artist comes from the file's tags. The disc title is #EXTALB, else #PLAYLIST, else the
/// album tag of the first file that has one; %A is #EXTART, else the files' album artist. An entry
/// whose file cannot be read, or may not be (`context.may_read`), is titled all the same, with a
/// notice when it has no #EXTINF title.
Album ParsePlaylist(const std::string& utf8, const std::string& path, const SourceContext& context,
                    Notices& notices);

}  // namespace corvane::titles
