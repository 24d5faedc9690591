// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "titles/album.h"

namespace corvane::titles {

/// The disc and track titles and performers of a CUE sheet, read with libcue after the sheet's
/// text is made UTF-8 (DecodeText, with `charset` as given) and what libcue cannot read whole is
/// mended (CueTextForLibcue: line ends, overlong texts). A track without a TITLE has an empty
/// title and one without a PERFORMER an empty artist. `notices` get the code page of a sheet
/// that is not UTF-8 and every text that was cut. Throws SourceError naming the sheet, and the
/// line where libcue says, for a sheet that libcue cannot read or of more than 99 tracks.
Album ReadCueSheet(const std::string& path, const std::string& charset, Notices& notices);

/// The same for the sheet's text `utf8`, named `path` in messages.
Album ParseCueSheet(const std::string& utf8, const std::string& path, Notices& notices);

}  // namespace corvane::titles
