// SPDX-License-Identifier: MIT
#pragma once

#include "platform/dos.h"

namespace corvane {

/// Writes the separator line, 79 '-' and a line end, that frames the banner and closes every
/// group of messages.
void WriteSeparator(Dos& dos);

}  // namespace corvane
