// SPDX-License-Identifier: MIT
#include "deck/deck_log.h"

#include <cstdio>

namespace corvane::deck {

std::vector<std::string> DeckLog::texts() const {
  std::vector<std::string> result;
  for (const DeckWarning& w : warnings_) {
    const int64_t us = ToNanoseconds(w.time) / 1000;
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "%lld.%03lld ms: ", static_cast<long long>(us / 1000),
                  static_cast<long long>(us % 1000));
    result.push_back(stamp + w.text);
  }
  return result;
}

}  // namespace corvane::deck
