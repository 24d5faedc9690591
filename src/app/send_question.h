// SPDX-License-Identifier: MIT
#pragma once

namespace corvane {

/// What the user answered to "send anyway?".
enum class SendAnswer {
  kSend,   ///< Enter
  kQuit,   ///< Esc: nothing is sent, exit status 0
  kBreak,  ///< Ctrl-C: nothing is sent, the status of a Ctrl-C
};

/// Asks on the terminal `tty` whether to send although the preview warned, and waits for Enter,
/// Esc or Ctrl-C; other keys, and escape sequences such as an arrow key's, are passed over. The
/// terminal is taken out of line mode for the question and given back exactly as it was, also
/// when a termination signal comes: the signal then ends the process as it would have. The end
/// of the input counts as Esc.
SendAnswer AskToSend(int tty);

}  // namespace corvane
