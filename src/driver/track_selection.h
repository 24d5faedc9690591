// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "remote/code_output.h"

namespace corvane {

/// Keys track `track` in on the deck's number keys, as a user would on the remote control: one
/// direct key for tracks 1 to 25; above that the tens key (twice for three digits) and then every
/// digit, the most significant first, key 10 standing for the digit 0. Every code goes through
/// `out`, so the command delay comes before each one; there is no wait of its own. Track 0, the
/// disc title, has no track to select and sends nothing.
void SelectTrack(CodeOutput& out, uint8_t track);

/// Sends direct track key `key`, 1 to 25. Any other number names no key and sends nothing.
void SendTrackKey(CodeOutput& out, int key);

}  // namespace corvane
