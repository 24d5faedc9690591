#pragma once

#include <map>
#include <string>
#include <string_view>

namespace corvane {

/// The titles as the program typed them, read back from its console: after the sending line
/// every title line is a 5-character prefix (" MD) " for the disc, the track in three columns
/// and ") " otherwise) followed by the echo of the title, which is the text after the code-page
/// transliteration and before any character the deck lacks is replaced. Key 0 is the disc; a
/// track typed twice keeps its last title, as the deck does.
std::map<int, std::string> TypedTitles(std::string_view console);

}  // namespace corvane
