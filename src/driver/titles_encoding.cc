// SPDX-License-Identifier: MIT
#include "driver/titles_encoding.h"

#include <optional>

#include "charset/encoding_guess.h"

namespace corvane {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

}  // namespace

TitlesEncoding TitlesEncodingOf(std::string_view head, bool more_follows, const Settings& settings,
                                const SettingsSource& source, std::string_view locale) {
  using Why = TitlesEncoding::Why;
  if (head.starts_with(kUtf8Mark)) return {Utf8, Why::kMark, true, std::nullopt};
  if (head.starts_with(kUtf16LeMark)) return {Utf16Le, Why::kMark, true, std::nullopt};
  if (head.starts_with(kUtf16BeMark)) return {Utf16Be, Why::kMark, true, std::nullopt};
  // The setting's value is its default when no line sets it: only a line names a code page.
  const auto code_page = static_cast<CodePageId>(settings.CSCodePage);
  if (source.lines.contains("CSCODEPAGE")) return {code_page, Why::kSetting, true, std::nullopt};
  const EncodingGuess guess = GuessEncoding(head, more_follows, locale);
  if (!guess.from_bytes) return {code_page, Why::kDefault, true, std::nullopt};
  return {guess.code_page, Why::kFound, guess.reads_well, guess.close};
}

std::string_view ByteOrderMarkOf(const TitlesEncoding& encoding) {
  if (encoding.why != TitlesEncoding::Why::kMark) return {};
  switch (encoding.code_page) {
    case Utf8:
      return kUtf8Mark;
    case Utf16Le:
      return kUtf16LeMark;
    case Utf16Be:
      return kUtf16BeMark;
    default:
      return {};
  }
}

}  // namespace corvane
