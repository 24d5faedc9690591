// SPDX-License-Identifier: MIT
#include "driver/version.h"

namespace corvane {

std::string VersionText(std::string_view program) {
  return std::string(program) + " " CORVANE_VERSION
                                "\n"
                                "Copyright (C) 2026 The Corvane developers\n"
                                "License MIT: <https://opensource.org/license/mit/>\n";
}

}  // namespace corvane
