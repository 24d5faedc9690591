// SPDX-License-Identifier: MIT
#include "titles/deck_text.h"

#include <stdexcept>

#include "charset/utf8_translit.h"

namespace corvane::titles {

DeckText::DeckText() {
  std::string error;
  translit_ = Utf8Translit::Create(error);
  if (!translit_) throw std::runtime_error(error);
}

DeckText::~DeckText() = default;

std::string DeckText::Ascii(const std::string& utf8) const {
  return translit_->ToAscii(utf8);
}

int DeckText::Length(const std::string& utf8) const {
  size_t cut = 0;
  const std::string ascii = translit_->ToAscii(utf8, &cut);
  return static_cast<int>(ascii.size() + cut);
}

}  // namespace corvane::titles
