// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "titles/album.h"
#include "titles/source_kinds.h"

namespace corvane::titles {

/// The album of a text source's `bytes`, named `name` in messages, read by its `kind`'s reader
/// after they are made UTF-8 (DecodeText, in `context.charset` when it is given); `notices` are
/// told the code page when it was found from the bytes. Throws SourceError naming `name`.
Album ParseSource(const SourceKind& kind, std::string_view bytes, const std::string& name,
                  const SourceContext& context, Notices& notices);

/// Reads the album that `sources` name, chosen by what they are: a folder of audio files; a text
/// source of a kind of SourceKinds; or one or more audio files. Throws SourceError for an
/// unsupported kind of file, a mix of kinds, and columns named for a source that is no CSV
/// file.
Album ReadSource(const std::vector<std::string>& sources, const SourceContext& context,
                 Notices& notices);

}  // namespace corvane::titles
