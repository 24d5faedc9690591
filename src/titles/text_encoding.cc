// SPDX-License-Identifier: MIT
#include "titles/text_encoding.h"

#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>
#include <unicode/utf8.h>

#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "titles/code_page_guess.h"
#include "titles/source_file.h"

namespace corvane::titles {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

/// False for the detector's names that no converter has ("IBM420_ltr": text direction).
bool HasConverter(const std::string& name) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(name.c_str(), &status);
  if (converter != nullptr) ucnv_close(converter);
  return U_SUCCESS(status);
}

/// ICU's confidence (0 to 100) in each legacy code page for `bytes`. Multi-byte Unicode forms
/// are passed over: a text file without NUL bytes is never UTF-16.
std::map<std::string, int> Confidences(std::string_view bytes) {
  std::map<std::string, int> confidences;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UCharsetDetector, decltype(&ucsdet_close)> detector(ucsdet_open(&status),
                                                                      ucsdet_close);
  if (U_FAILURE(status)) return confidences;
  ucsdet_setText(detector.get(), bytes.data(), static_cast<int32_t>(bytes.size()), &status);
  int32_t count = 0;
  const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &count, &status);
  for (int32_t i = 0; U_SUCCESS(status) && i < count; ++i) {
    const std::string name = ucsdet_getName(matches[i], &status);
    const int confidence = ucsdet_getConfidence(matches[i], &status);
    if (U_SUCCESS(status) && name.rfind("UTF-", 0) != 0 && HasConverter(name)) {
      confidences[name] = confidence;
    }
  }
  return confidences;
}

using Converter = std::unique_ptr<UConverter, decltype(&ucnv_close)>;

[[noreturn]] void CannotConvert(const std::string& file, const std::string& charset,
                                const std::string& why) {
  throw SourceError(file + ": cannot read the text as " + charset + ": " + why);
}

/// `bytes` converted from `charset` to UTF-8; a byte with no character in it becomes U+FFFD.
/// Converted a block at a time, so no size is limited by ICU's 32-bit lengths.
std::string ConvertToUtf8(std::string_view bytes, const std::string& charset,
                          const std::string& file) {
  UErrorCode status = U_ZERO_ERROR;
  const Converter from(ucnv_open(charset.c_str(), &status), ucnv_close);
  // ICU looks for a converter's data file by the name, and finds none for an unknown one.
  if (status == U_FILE_ACCESS_ERROR) CannotConvert(file, charset, "unknown character set");
  if (U_FAILURE(status)) CannotConvert(file, charset, u_errorName(status));
  const Converter to(ucnv_open("UTF-8", &status), ucnv_close);
  if (U_FAILURE(status)) CannotConvert(file, charset, u_errorName(status));
  std::string out;
  char block[16384];
  UChar pivot[4096];
  UChar* pivot_source = pivot;
  UChar* pivot_target = pivot;
  const char* source = bytes.data();
  for (bool first = true;; first = false) {
    char* target = block;
    status = U_ZERO_ERROR;
    ucnv_convertEx(to.get(), from.get(), &target, block + sizeof block, &source,
                   bytes.data() + bytes.size(), pivot, &pivot_source, &pivot_target,
                   pivot + std::size(pivot), first, true, &status);
    out.append(block, static_cast<size_t>(target - block));
    if (status == U_BUFFER_OVERFLOW_ERROR) continue;
    if (U_FAILURE(status)) CannotConvert(file, charset, u_errorName(status));
    break;
  }
  if (out.rfind(kUtf8Mark, 0) == 0) out.erase(0, kUtf8Mark.size());
  return out;
}

bool IsMultibyte(const std::string& name) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(name.c_str(), &status);
  const bool multibyte = U_SUCCESS(status) && ucnv_getMaxCharSize(converter) > 1;
  if (converter != nullptr) ucnv_close(converter);
  return multibyte;
}

/// The likeliest reading of `bytes` in a legacy code page (see LikeliestReading), of those ICU's
/// detector proposes and CodePagesToTry; nothing when there is none.
std::optional<CodePageReading> DetectCodePage(std::string_view bytes, const std::string& file,
                                              const std::string& locale_code_page) {
  std::map<std::string, int> confidences = Confidences(bytes);
  for (const std::string& name : CodePagesToTry(locale_code_page)) {
    if (HasConverter(name)) confidences.emplace(name, 0);
  }
  std::vector<CodePageReading> readings;
  for (const auto& [name, confidence] : confidences) {
    readings.push_back({name, confidence, IsMultibyte(name), ConvertToUtf8(bytes, name, file)});
  }
  const CodePageReading* best = LikeliestReading(readings, locale_code_page);
  if (best == nullptr) return std::nullopt;
  return *best;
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

DecodedText DecodeText(std::string_view bytes, const std::string& file, const std::string& charset,
                       const std::string& locale_code_page) {
  if (!charset.empty()) return {ConvertToUtf8(bytes, charset, file), charset, false};
  const bool marked = bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark;
  if (marked) bytes.remove_prefix(kUtf8Mark.size());
  const bool utf8 = IsUtf8(bytes);
  // Well-formed UTF-8 is taken when it reads as a title's text, or nothing reads better: the
  // bytes of a short legacy text are often well-formed UTF-8 of odd characters.
  if (utf8 && (marked || Oddities(std::string(bytes)) == 0)) {
    return {std::string(bytes), "UTF-8", false};
  }
  const std::optional<CodePageReading> detected = DetectCodePage(bytes, file, locale_code_page);
  if (utf8 && (!detected || Oddities(detected->text) > 0)) {
    return {std::string(bytes), "UTF-8", false};
  }
  if (!detected) {
    throw SourceError(file + ": the text is not UTF-8 and its code page is not known; name it " +
                      "with --charset");
  }
  return {detected->text, detected->name, true};
}

}  // namespace corvane::titles
