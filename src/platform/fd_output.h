// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace corvane {

/// Writes all of `bytes` to `fd` at once, unbuffered: partial writes, EINTR and a non-blocking
/// descriptor are waited out. False when the descriptor failed for good (a closed pipe, a hung-up
/// terminal, a full disk), with errno telling why: the rest is lost. With no descriptor (-1) the
/// bytes go nowhere, and that is no failure.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace corvane
