// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "titles/deck_text.h"

namespace corvane::titles {

/// One title of the disc as it will be written: the disc title (track 0) or a track's.
struct DiscTitle {
  int track = 0;
  std::string title;  ///< UTF-8
  std::string where;  ///< the source and entry it came from, for messages
};

/// `title` made shorter until `fits` accepts it. With `cut_words` false only bracketed parts,
/// "(Remastered 2011)" or "[live]", are dropped, the last first; with it, the last words go
/// next, and a single word too long is cut by characters. The title as it is when nothing fits.
std::string Shorten(const std::string& title, const std::function<bool(const std::string&)>& fits,
                    bool cut_words);

/// The title cells the disc's titles take.
int DiscCells(const std::vector<DiscTitle>& titles, const DeckText& deck);

/// One title that FitDisc shortened.
struct FitChange {
  std::string where;
  std::string before;
  std::string after;
};

/// Shortens the longest titles, a cell at a time, until all of them fit the disc's 255 title
/// cells: first by dropping bracketed parts, then at word boundaries. False when even a cell for
/// every title is too much (more than 255 titles).
bool FitDisc(std::vector<DiscTitle>& titles, const DeckText& deck, std::vector<FitChange>& changes);

}  // namespace corvane::titles
