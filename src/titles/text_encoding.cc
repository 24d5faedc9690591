// SPDX-License-Identifier: MIT
#include "titles/text_encoding.h"

#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>
#include <unicode/utf8.h>

#include <memory>
#include <utility>

#include "titles/source_file.h"

namespace corvane::titles {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

/// The legacy code page ICU's detector finds likeliest for `bytes`; empty when it finds none.
/// Multi-byte Unicode forms are passed over: a text file without NUL bytes is never UTF-16.
std::string DetectCodePage(std::string_view bytes) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UCharsetDetector, decltype(&ucsdet_close)> detector(ucsdet_open(&status),
                                                                      ucsdet_close);
  if (U_FAILURE(status)) return {};
  ucsdet_setText(detector.get(), bytes.data(), static_cast<int32_t>(bytes.size()), &status);
  int32_t count = 0;
  const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &count, &status);
  for (int32_t i = 0; U_SUCCESS(status) && i < count; ++i) {
    const std::string name = ucsdet_getName(matches[i], &status);
    if (U_SUCCESS(status) && name.rfind("UTF-", 0) != 0) return name;
  }
  return {};
}

/// `bytes` converted from `charset` to UTF-8; a byte with no character in it becomes U+FFFD.
std::string ConvertToUtf8(std::string_view bytes, const std::string& charset,
                          const std::string& file) {
  UErrorCode status = U_ZERO_ERROR;
  std::string out(bytes.size() * 3 + 1, '\0');
  const int32_t length =
      ucnv_convert("UTF-8", charset.c_str(), out.data(), static_cast<int32_t>(out.size()),
                   bytes.data(), static_cast<int32_t>(bytes.size()), &status);
  if (U_FAILURE(status)) {
    throw SourceError(file + ": cannot read the text as " + charset + ": " + u_errorName(status));
  }
  out.resize(static_cast<size_t>(length));
  if (out.rfind(kUtf8Mark, 0) == 0) out.erase(0, kUtf8Mark.size());
  return out;
}

}  // namespace

bool IsUtf8(std::string_view bytes) {
  const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
  const auto length = static_cast<int32_t>(bytes.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c = 0;
    U8_NEXT(s, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

DecodedText DecodeText(std::string_view bytes, const std::string& file,
                       const std::string& charset) {
  if (!charset.empty()) return {ConvertToUtf8(bytes, charset, file), charset, false};
  if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark) bytes.remove_prefix(kUtf8Mark.size());
  if (IsUtf8(bytes)) return {std::string(bytes), "UTF-8", false};
  const std::string detected = DetectCodePage(bytes);
  if (detected.empty()) {
    throw SourceError(file + ": the text is not UTF-8 and its code page is not known; name it " +
                      "with --charset");
  }
  return {ConvertToUtf8(bytes, detected, file), detected, true};
}

std::string ReadSourceText(const std::string& path, const std::string& charset, Notices& notices) {
  DecodedText text = DecodeText(ReadWholeFile(path), path, charset);
  if (text.detected) {
    notices.push_back(path + ": read as " + text.charset + "; --charset names another");
  }
  return std::move(text.text);
}

}  // namespace corvane::titles
