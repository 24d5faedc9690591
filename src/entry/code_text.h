// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace corvane {

/// A key code as the entry tables hold it: a text of at most 25 characters, kept in place with
/// no allocation. Appending past the capacity keeps the first 25 characters and drops the rest.
class CodeText {
 public:
  static constexpr size_t kCapacity = 25;

  constexpr CodeText() = default;
  constexpr explicit CodeText(std::string_view text) { Append(text); }

  constexpr void Append(char c) {
    if (size_ < kCapacity) chars_[size_++] = c;
  }
  constexpr void Append(std::string_view text) {
    for (char c : text) Append(c);
  }

  constexpr std::string_view view() const { return {chars_, size_}; }
  constexpr bool empty() const { return size_ == 0; }

 private:
  char chars_[kCapacity] = {};
  uint8_t size_ = 0;
};

}  // namespace corvane
