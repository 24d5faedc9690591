// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "titles/album.h"

namespace corvane::titles {

/// The default --format: the track's title alone.
inline constexpr const char* kDefaultFormat = "%t";

/// What is wrong with `format` ("it ends in a lone %"), or nothing when it is good: every '%' is
/// followed by one of t (title), a (artist), n (track number), A (album artist) or '%' (a percent
/// sign).
std::optional<std::string> CheckFormat(const std::string& format);

/// `format`, checked by CheckFormat, with the fields of `track` (numbered `number` on the disc)
/// and `album` put in. An empty artist is the album artist; where a field is empty, the
/// separators it leaves at either end go too ("%a - %t" without an artist gives the title).
std::string FormatTitle(const std::string& format, const SourceTrack& track, int number,
                        const Album& album);

}  // namespace corvane::titles
