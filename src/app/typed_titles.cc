#include "app/typed_titles.h"

#include <optional>

namespace corvane {
namespace {

constexpr std::string_view kSendingLine = "Sending data to MiniDisc (press <Esc> to exit)\n";
constexpr size_t kPrefixWidth = 5;

/// The item of a title line's prefix: 0 for the disc, 1 to 255 for a track.
std::optional<int> ItemOfPrefix(std::string_view line) {
  if (line.size() < kPrefixWidth || line.substr(3, 2) != ") ") return std::nullopt;
  const std::string_view number = line.substr(0, 3);
  if (number == " MD") return 0;
  int track = 0;
  bool digits = false;
  for (char c : number) {
    if (c == ' ' && !digits) continue;
    if (c < '0' || c > '9') return std::nullopt;
    track = track * 10 + (c - '0');
    digits = true;
  }
  if (!digits || track < 1 || track > 255) return std::nullopt;
  return track;
}

}  // namespace

std::map<int, std::string> TypedTitles(std::string_view console) {
  std::map<int, std::string> titles;
  const size_t sending = console.find(kSendingLine);
  if (sending == std::string_view::npos) return titles;
  size_t pos = sending + kSendingLine.size();
  while (pos < console.size()) {
    const size_t end = console.find('\n', pos);
    if (end == std::string_view::npos) break;  // a title cut short: its line never ended
    const std::string_view line = console.substr(pos, end - pos);
    if (std::optional<int> item = ItemOfPrefix(line)) {
      titles[*item] = std::string(line.substr(kPrefixWidth));
    }
    pos = end + 1;
  }
  return titles;
}

}  // namespace corvane
