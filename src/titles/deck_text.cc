// SPDX-License-Identifier: MIT
#include "titles/deck_text.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <stdexcept>

namespace corvane::titles {

DeckText::DeckText() {
  UErrorCode status = U_ZERO_ERROR;
  transliterator_.reset(
      icu::Transliterator::createInstance("Any-Latin; Latin-ASCII", UTRANS_FORWARD, status));
  if (U_FAILURE(status) || transliterator_ == nullptr) {
    throw std::runtime_error(std::string("cannot build ICU's transliterator: ") +
                             u_errorName(status));
  }
}

DeckText::~DeckText() = default;

std::string DeckText::Ascii(const std::string& utf8) const {
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
  transliterator_->transliterate(text);
  std::string ascii;
  for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
    const UChar32 c = text.char32At(i);
    ascii += c < 0x80 ? static_cast<char>(c) : '?';
  }
  return ascii;
}

}  // namespace corvane::titles
