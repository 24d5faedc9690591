// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "titles/album.h"
#include "titles/source_kinds.h"

namespace corvane::titles {

/// One entry of a playlist of any kind, as the playlist writes it.
struct PlaylistEntry {
  /// Where its file is: a path (relative to the playlist's folder, or absolute; Windows' '\\'
  /// separates folders too), a file:// URL, or another URL (a stream).
  std::string location;
  /// The location is a URI reference, as in XSPF: a relative one's percent escapes are decoded.
  bool uri = false;
  std::string title;   ///< the playlist's title of it; empty when it gives none
  std::string artist;  ///< the playlist's artist of it; empty when it names none
  std::string entry;   ///< where in the playlist it stands, for messages: "line 7"
};

/// What a playlist says of the whole disc; empty where it says nothing.
struct PlaylistDisc {
  std::string title;
  std::string artist;
};

/// The album of a playlist's `entries`, in their order (the first entry is track 1). A track's
/// title is the playlist's; without one, the title tag of the entry's file, and without that,
/// the entry's file name. A file:// URL is the file it names, percent escapes decoded; another
/// URL is titled by its name. The artist is the playlist's, else the file's tag. The disc title
/// is the playlist's, else the album tag of the first file that has one; %A the playlist's, else
/// the files' album artist. An entry whose file cannot be read, or may not be
/// (`context.may_read`), is titled all the same, with a notice when the playlist gives it no
/// title.
Album PlaylistAlbum(const std::string& path, const std::vector<PlaylistEntry>& entries,
                    const PlaylistDisc& disc, const SourceContext& context, Notices& notices);

/// The M3U or M3U8 playlist `utf8` (its text made UTF-8), named `path` in messages and for
/// entries relative to its folder: its entries' titles from their #EXTINF lines (written
/// "Artist - Title" they give both), the disc title from #EXTALB, else #PLAYLIST, and %A from
/// #EXTART, as PlaylistAlbum takes them.
Album ParsePlaylist(const std::string& utf8, const std::string& path, const SourceContext& context,
                    Notices& notices);

/// The XSPF playlist `utf8`, read with expat: each track's location, title and creator, the
/// playlist's title and creator, as PlaylistAlbum takes them. Throws SourceError naming `path`
/// and the line for XML that is not well-formed or no XSPF playlist.
Album ParseXspf(const std::string& utf8, const std::string& path, const SourceContext& context,
                Notices& notices);

/// The PLS playlist `utf8`: its FileN and TitleN entries in the order of N, as PlaylistAlbum
/// takes them. Throws SourceError naming `path` for a file without a [playlist] section.
Album ParsePls(const std::string& utf8, const std::string& path, const SourceContext& context,
               Notices& notices);

}  // namespace corvane::titles
