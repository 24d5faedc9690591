// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace corvane {

/// Where the deck profiles installed with the programs are: share/corvane/decks beside the
/// folder the program is installed in, else the installation's, else (for a program run from its
/// build folder) the source tree's.
std::vector<std::string> ShippedDeckFolders();

/// The folders a profile is looked for in by its name, the user's own first, on this machine
/// (as a run's DeckFolders finds them).
std::vector<std::string> HostDeckFolders();

/// The text of every profile a run may choose on this machine, by its path: those of
/// HostDeckFolders, and `chosen` when it names a profile file. For a run that reads only the
/// files it is given; a file larger than any profile (64 KiB) is left out.
std::map<std::string, std::string> HostDeckFiles(const std::optional<std::string>& chosen);

/// --list-decks: one line for each profile of `folders` that a name chooses (the first of a name
/// hides those after it), in the order of their names: the name, then its Description, or why
/// it cannot be read. The default deck is listed as "default" when no folder holds one.
void ListDecks(std::ostream& out, const std::vector<std::string>& folders);

}  // namespace corvane
