#pragma once

#include "platform/dos.h"

namespace corvane {

/// The step both title entries take before any code of a title character: `ch` is written to the
/// console unchanged, then every waiting key is read. An Esc among them stops the program at
/// once with exit code 0, so nothing more is sent for the title; every other key is thrown away.
/// Keys pressed while codes play therefore take effect at the next character of either entry.
void EchoAndPollKeyboard(Dos& dos, char ch);

}  // namespace corvane
