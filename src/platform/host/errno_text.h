// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace corvane {

/// strerror(`error`) in the lower case of a clause inside a message ("permission denied").
std::string ErrnoText(int error);

}  // namespace corvane
