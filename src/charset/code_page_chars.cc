// SPDX-License-Identifier: MIT
#include "charset/code_page_chars.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>

#include <memory>

namespace corvane {

namespace {

constexpr const char* kConverterNames[] = {"ibm-852", "windows-1250", "ibm-437"};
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
  const char* name = kConverterNames[id];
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
