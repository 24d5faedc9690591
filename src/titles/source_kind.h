// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "titles/album.h"

namespace corvane::titles {

/// Reads the album that `sources` name, chosen by what they are: a folder of audio files; a CUE
/// sheet (.cue), a playlist (.m3u, .m3u8) or a CSV file (.csv); or one or more audio files. Throws
/// SourceError for an unsupported kind of file or a mix of kinds.
Album ReadSource(const std::vector<std::string>& sources, const std::string& charset,
                 Notices& notices);

}  // namespace corvane::titles
