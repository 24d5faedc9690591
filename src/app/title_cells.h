// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

/// A disc keeps its titles in 255 cells of 7 characters; a title takes whole cells.
inline constexpr int kDiscTitleCells = 255;
inline constexpr int kCellChars = 7;

/// The cells one title takes. An empty title takes none: the deck then keeps no title at all.
constexpr int TitleCells(std::string_view title) {
  return static_cast<int>((title.size() + kCellChars - 1) / kCellChars);
}

/// The cells the disc title and every track title take together.
inline int DiscCells(const std::optional<std::string>& disc,
                     const std::map<int, std::string>& tracks) {
  int cells = disc ? TitleCells(*disc) : 0;
  for (const auto& [track, title] : tracks) cells += TitleCells(title);
  return cells;
}

}  // namespace corvane
