// SPDX-License-Identifier: MIT
#include "titles/file_name.h"

#include "titles/source_file.h"

namespace corvane::titles {

namespace {

constexpr size_t kMostDigits = 3;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsSeparator(char c) {
  return c == ' ' || c == '.' || c == '-' || c == '_' || c == ')';
}

}  // namespace

NamedTrack TrackOfFileName(const std::string& path) {
  const std::string name = CleanText(FileStem(path));
  size_t digits = 0;
  while (digits < name.size() && IsDigit(name[digits])) ++digits;
  size_t rest = digits;
  while (rest < name.size() && IsSeparator(name[rest])) ++rest;
  if (digits == 0 || digits > kMostDigits || rest == digits || rest == name.size()) {
    return {0, name};
  }
  return {std::stoi(name.substr(0, digits)), name.substr(rest)};
}

std::string FileNameTitle(const std::string& path, int number) {
  const NamedTrack named = TrackOfFileName(path);
  if (named.number == 0 || number == 0 || named.number == number) return named.title;
  return CleanText(FileStem(path));
}

}  // namespace corvane::titles
