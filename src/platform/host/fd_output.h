#pragma once

#include <string_view>

namespace corvane {

/// Writes all of `bytes` to `fd` at once, unbuffered: partial writes, EINTR and a non-blocking
/// descriptor are waited out. A descriptor that fails for good (or -1) takes the rest unseen;
/// the console of the system has no way to report a failure.
void WriteAll(int fd, std::string_view bytes);

}  // namespace corvane
