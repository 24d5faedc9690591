// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace corvane {

/// A system's message as a clause inside one of the program's own: its first letter lowered
/// ("Permission denied" becomes "permission denied"), the rest as the system wrote it. For the
/// words of strerror, snd_strerror, gai_strerror and the like.
std::string ErrnoText(std::string_view system_text);

/// strerror(`error`) as such a clause ("permission denied").
std::string ErrnoText(int error);

}  // namespace corvane
