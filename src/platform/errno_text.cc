// SPDX-License-Identifier: MIT
#include "platform/errno_text.h"

#include <cctype>
#include <cstring>

namespace corvane {

std::string ErrnoText(std::string_view system_text) {
  std::string text(system_text);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

std::string ErrnoText(int error) {
  return ErrnoText(std::string_view(std::strerror(error)));
}

}  // namespace corvane
