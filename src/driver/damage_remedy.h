// SPDX-License-Identifier: MIT
#pragma once

#include "remote/code_output.h"

namespace corvane {

/// What a code does in its title: what the deck may have done when the line damaged it follows
/// from that, by the deck's titling (a stop key resets it, a name-entry key opens or stores).
enum class KeyRole {
  kStop,        ///< the stop key that begins a title, or the closing stop after the last
  kSelection,   ///< a track key, the tens key or the key after the track number
  kOpenEntry,   ///< the name-entry key that opens the title's name entry
  kCharacter,   ///< a character, or a mode key that prepares one
  kCloseEntry,  ///< the name-entry key that stores the title
};

/// Remedies (kFromStop, kAgain) tried for one title at most, and for the closing stop; after them
/// a doubt is kCheck.
inline constexpr int kRepairsPerTitle = 3;

/// What the program does about a code that the transmitter could not vouch for.
enum class Remedy {
  kNone,      ///< read whole, or harmless however the deck took it
  kFromStop,  ///< nothing of the title is typed yet: its keys go again, from its stop key
  kAgain,     ///< the key goes once more: a second press mends a missed one and harms nothing
  kCheck,     ///< nothing mends it for sure: the title may be wrong on the deck
};

/// The remedy for a code of `role` whose last play the transmitter judged as `damage` tells
/// (nullptr: read whole). By the deck's titling: a second stop key does nothing, and one resets
/// the deck from whatever a damaged key did to it, so a doubt before anything is typed is mended
/// by going again from the stop; a name-entry key pressed twice to store a title only opens an
/// entry that the next stop key closes again, and one more press stores a title whose storing
/// key the deck missed; a character typed wrong, twice or not at all stays in the title.
Remedy RemedyFor(KeyRole role, const CodeDamage* damage);

}  // namespace corvane
