// SPDX-License-Identifier: MIT
#include "titles/text_encoding.h"

#include <optional>
#include <utility>

#include "charset/code_pages.h"
#include "charset/encoding_guess.h"
#include "charset/text_decoding.h"
#include "charset/utf8_text.h"
#include "titles/source_file.h"

namespace corvane::titles {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";
/// How much of a text decides its code page: far more than a disc's titles take.
constexpr size_t kGuessed = 64 * 1024;

std::string Converted(std::string_view bytes, CodePageId id, const std::string& file) {
  std::string text, error;
  if (!ToUtf8(bytes, id, text, error)) {
    throw SourceError(file + ": cannot read the text as " + CodePageName(id) + ": " + error);
  }
  if (text.rfind(kUtf8Mark, 0) == 0) text.erase(0, kUtf8Mark.size());
  return text;
}

/// The encoding a byte-order mark at the start of `bytes` names, and the mark's length.
std::optional<std::pair<CodePageId, size_t>> MarkOf(std::string_view bytes) {
  if (bytes.starts_with(kUtf8Mark)) return std::pair{Utf8, kUtf8Mark.size()};
  if (bytes.starts_with(kUtf16LeMark)) return std::pair{Utf16Le, kUtf16LeMark.size()};
  if (bytes.starts_with(kUtf16BeMark)) return std::pair{Utf16Be, kUtf16BeMark.size()};
  return std::nullopt;
}

}  // namespace

bool IsUtf8(std::string_view bytes) {
  return IsWellFormedUtf8(bytes, false) && bytes.find('\x1A') == std::string_view::npos;
}

DecodedText DecodeText(std::string_view bytes, const std::string& file, const std::string& charset,
                       const std::string& locale) {
  if (!charset.empty()) {
    const std::optional<CodePageId> id = FindCodePage(charset);
    if (!id) {
      throw SourceError(file + ": cannot read the text as " + charset +
                        ": unknown character set (" + CodePageNames() + ")");
    }
    if (const auto mark = MarkOf(bytes); mark && mark->first == *id) {
      bytes.remove_prefix(mark->second);
    }
    return {Converted(bytes, *id, file), CodePageName(*id), false, {}};
  }
  if (const auto mark = MarkOf(bytes)) {
    return {Converted(bytes.substr(mark->second), mark->first, file),
            CodePageName(mark->first),
            false,
            {}};
  }
  const EncodingGuess guess =
      GuessEncoding(bytes.substr(0, kGuessed), bytes.size() > kGuessed, locale);
  // Plain ASCII is UTF-8 as it is.
  const CodePageId id = guess.from_bytes ? guess.code_page : Utf8;
  DecodedText decoded{Converted(bytes, id, file), CodePageName(id), id != Utf8, {}};
  if (guess.close) decoded.close = CodePageName(*guess.close);
  return decoded;
}

}  // namespace corvane::titles
