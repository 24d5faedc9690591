// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace corvane {

/// `text` in plain printable ASCII, as the report writes every text: each other byte as \xNN.
std::string Printable(std::string_view text);

/// Printable(text) in double quotes.
std::string Quoted(std::string_view text);

}  // namespace corvane
