// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

#include "platform/dos.h"

namespace corvane {

/// Told by either title entry of each character it comes to, before the character's echo, so
/// that a caller knows which character the codes that follow belong to.
class CharacterListener {
 public:
  virtual ~CharacterListener() = default;
  /// `index` is the character's place in the title being typed.
  virtual void OnCharacter(size_t index) = 0;
};

/// The step both title entries take before any code of a title character: `ch` is written to the
/// console unchanged (a terminal shows a character beyond ASCII as `on_deck`, what the entry
/// types for it: see Dos::WriteEcho), then every waiting key is read. An Esc among them stops
/// the program at once with exit code 0, so nothing more is sent for the title; every other key
/// is thrown away. Keys pressed while codes play therefore take effect at the next character of
/// either entry.
void EchoAndPollKeyboard(Dos& dos, char ch, char on_deck);

}  // namespace corvane
