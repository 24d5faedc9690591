// SPDX-License-Identifier: MIT
#include "driver/track_selection.h"

#include "remote/key_codes.h"

namespace corvane {
namespace {

/// The number key that types digit `digit`: keys 1 to 9, and key 10 for 0.
void SendDigitKey(CodeOutput& out, int digit) {
  SendTrackKey(out, digit == 0 ? 10 : digit);
}

}  // namespace

void SendTrackKey(CodeOutput& out, int key) {
  if (key < 1 || key > kTrackKeyCount) return;
  out.SendCode(TrackKeyCode(key));
}

void SelectTrack(CodeOutput& out, uint8_t track) {
  if (track <= kTrackKeyCount) {
    SendTrackKey(out, track);
    return;
  }
  out.SendCode(TensCode);
  if (track >= 100) {
    out.SendCode(TensCode);
    SendDigitKey(out, track / 100);
  }
  SendDigitKey(out, track / 10 % 10);
  SendDigitKey(out, track % 10);
}

}  // namespace corvane
