// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace corvane {

/// Every tab becomes one space; the length and all other bytes stay.
std::string TabsToSpaces(std::string_view text);

/// Removes the spaces (0x20 only) at both ends; tabs and every other byte count as text.
std::string TrimSpaces(std::string_view text);

}  // namespace corvane
