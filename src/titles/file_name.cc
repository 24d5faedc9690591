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

/// How many digits stand in `text` from `from` on.
size_t DigitsAt(std::string_view text, size_t from) {
  size_t end = from;
  while (end < text.size() && IsDigit(text[end])) ++end;
  return end - from;
}

/// Where the two digits of the track of a disc-track name ("1-01 ...", "12-03 ...") begin, or 0
/// for a name of another kind.
size_t DiscTrackAt(std::string_view name) {
  const size_t disc = DigitsAt(name, 0);
  if (disc == 0 || disc > 2 || disc >= name.size() || name[disc] != '-') return 0;
  return DigitsAt(name, disc + 1) == 2 ? disc + 1 : 0;
}

}  // namespace

NamedTrack TrackOfFileName(const std::string& path) {
  const std::string name = CleanText(FileStem(path));
  const size_t track = DiscTrackAt(name);
  const size_t digits = DigitsAt(name, track);
  size_t rest = track + digits;
  while (rest < name.size() && IsSeparator(name[rest])) ++rest;
  if (digits == 0 || digits > kMostDigits || rest == track + digits || rest == name.size()) {
    return {0, 0, name};
  }
  return {std::stoi(name.substr(track, digits)), track > 0 ? std::stoi(name.substr(0, track)) : 0,
          name.substr(rest)};
}

std::string FileNameTitle(const std::string& path, int number) {
  const NamedTrack named = TrackOfFileName(path);
  if (named.number == 0 || number == 0 || named.number == number) return named.title;
  return CleanText(FileStem(path));
}

bool NaturalLess(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const size_t da = DigitsAt(a, i), db = DigitsAt(b, j);
    if (da == 0 || db == 0) {
      if (a[i] != b[j]) {
        return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
      }
      ++i, ++j;
      continue;
    }
    // The values of two runs of digits: without their leading zeros, the longer is larger.
    std::string_view x = a.substr(i, da), y = b.substr(j, db);
    x.remove_prefix(std::min(x.find_first_not_of('0'), x.size()));
    y.remove_prefix(std::min(y.find_first_not_of('0'), y.size()));
    if (x.size() != y.size()) return x.size() < y.size();
    if (x != y) return x < y;
    i += da, j += db;
  }
  if ((i < a.size()) != (j < b.size())) return j < b.size();
  return a < b;  // of equal value ("01" and "1"): a fixed order all the same
}

}  // namespace corvane::titles
