// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "titles/album.h"

namespace corvane::titles {

/// The disc and track titles and performers of the CUE sheet `utf8` (its text made UTF-8), named
/// `path` in messages, read with libcue after what libcue cannot read whole is mended
/// (CueTextForLibcue: line ends, overlong texts). A track without a TITLE has an empty title and
/// one without a PERFORMER an empty artist. `notices` get every text that was cut. Throws
/// SourceError naming the sheet, and the line where libcue says, for a sheet that holds NUL
/// bytes, that libcue cannot read or of more than 99 tracks.
Album ParseCueSheet(const std::string& utf8, const std::string& path, Notices& notices);

}  // namespace corvane::titles
