// SPDX-License-Identifier: MIT
#include "charset/code_page_chars.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>

#include <memory>

#include "charset/code_pages.h"

namespace corvane {

namespace {

constexpr size_t kKamenickyFirst = 0x80;

/// Bytes 0x80 to 0xAF of the Kamenicky encoding; the rest is code page 437.
constexpr UChar32 kKamenickyUpper[] = {
    0x010C, 0x00FC, 0x00E9, 0x010F, 0x00E4, 0x010E, 0x0164, 0x010D,  // 80: Č ü é ď ä Ď Ť č
    0x011B, 0x011A, 0x0139, 0x00CD, 0x013E, 0x013A, 0x00C4, 0x00C1,  // 88: ě Ě Ĺ Í ľ ĺ Ä Á
    0x00C9, 0x017E, 0x017D, 0x00F4, 0x00F6, 0x00D3, 0x016F, 0x00DA,  // 90: É ž Ž ô ö Ó ů Ú
    0x00FD, 0x00D6, 0x00DC, 0x0160, 0x013D, 0x00DD, 0x0158, 0x0165,  // 98: ý Ö Ü Š Ľ Ý Ř ť
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x0148, 0x0147, 0x016E, 0x00D4,  // A0: á í ó ú ň Ň Ů Ô
    0x0161, 0x0159, 0x0155, 0x0154, 0x00BC, 0x00A7, 0x00AB, 0x00BB,  // A8: š ř ŕ Ŕ ¼ § « »
};

/// Bytes 0xA0 to 0xFF of ISO-8859-16, which ICU's data lacks; the rest is ISO-8859-1.
constexpr size_t kIso8859_16First = 0xA0;
constexpr UChar32 kIso8859_16Upper[] = {
    0x00A0, 0x0104, 0x0105, 0x0141, 0x20AC, 0x201E, 0x0160, 0x00A7,  // A0
    0x0161, 0x00A9, 0x0218, 0x00AB, 0x0179, 0x00AD, 0x017A, 0x017B,  // A8
    0x00B0, 0x00B1, 0x010C, 0x0142, 0x017D, 0x201D, 0x00B6, 0x00B7,  // B0
    0x017E, 0x010D, 0x0219, 0x00BB, 0x0152, 0x0153, 0x0178, 0x017C,  // B8
    0x00C0, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0106, 0x00C6, 0x00C7,  // C0
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,  // C8
    0x0110, 0x0143, 0x00D2, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x015A,  // D0
    0x0170, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x0118, 0x021A, 0x00DF,  // D8
    0x00E0, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x0107, 0x00E6, 0x00E7,  // E0
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,  // E8
    0x0111, 0x0144, 0x00F2, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x015B,  // F0
    0x0171, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x0119, 0x021B, 0x00FF,  // F8
};

/// The ICU converter whose characters a code page of our own table starts from.
const char* BaseConverter(CodePageId id) {
  if (id == Kamenicky) return "ibm-437";
  if (id == Iso8859_16) return "ISO-8859-1";
  return CodePageOf(id).converter;
}

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};

UChar32 CharOfByte(UConverter* converter, uint8_t byte) {
  UChar out[2];
  UErrorCode status = U_ZERO_ERROR;
  const char in = static_cast<char>(byte);
  const int32_t n = ucnv_toUChars(converter, out, 2, &in, 1, &status);
  if (U_FAILURE(status) || n != 1) return U_SENTINEL;
  return out[0];
}

}  // namespace

bool CodePageCharacters(CodePageId id, CodePageChars& chars, std::string& error) {
  const char* name = BaseConverter(id);
  if (name == nullptr || !CodePageOf(id).single_byte) {
    error = std::string(CodePageName(id)) + " is no code page of one byte a character";
    return false;
  }
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open(name, &status));
  if (U_FAILURE(status)) {
    error =
        std::string("cannot open the code page converter \"") + name + "\": " + u_errorName(status);
    return false;
  }
  for (int byte = 0; byte < 256; ++byte) {
    chars[byte] = CharOfByte(converter.get(), static_cast<uint8_t>(byte));
  }
  if (id == Kamenicky) {
    for (size_t i = 0; i < std::size(kKamenickyUpper); ++i) {
      chars[kKamenickyFirst + i] = kKamenickyUpper[i];
    }
  }
  if (id == Iso8859_16) {
    for (size_t i = 0; i < std::size(kIso8859_16Upper); ++i) {
      chars[kIso8859_16First + i] = kIso8859_16Upper[i];
    }
  }
  return true;
}

std::string CharacterName(UChar32 c) {
  char buffer[128];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t n = u_charName(c, U_UNICODE_CHAR_NAME, buffer, sizeof buffer, &status);
  if (U_FAILURE(status) || n <= 0) return {};
  return std::string(buffer, static_cast<size_t>(n));
}

}  // namespace corvane
