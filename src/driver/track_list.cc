// SPDX-License-Identifier: MIT
#include "driver/track_list.h"

#include <algorithm>
#include <charconv>

namespace corvane {
namespace {

constexpr const char* kExample = "such as 0,4,9-12 or 7-";

/// A track number of at most three decimal digits, 0 to 255.
std::optional<int> ParseTrack(std::string_view text) {
  if (text.empty() || text.size() > 3) return std::nullopt;
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value > TrackList::kLastTrack) return std::nullopt;
  return value;
}

}  // namespace

std::optional<TrackList> TrackList::Parse(std::string_view text, std::string& error) {
  if (text.empty()) {
    error = std::string("a list of tracks is needed, ") + kExample;
    return std::nullopt;
  }
  TrackList list;
  for (size_t start = 0; start <= text.size();) {
    size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    const std::string_view item = text.substr(start, comma - start);
    const size_t dash = item.find('-');
    const std::optional<int> first = ParseTrack(item.substr(0, dash));
    const bool open = dash != std::string_view::npos && dash + 1 == item.size();
    std::optional<int> last = first;
    if (dash != std::string_view::npos)
      last = open ? kLastTrack : ParseTrack(item.substr(dash + 1));
    if (!first || !last || *last < *first) {
      const std::string what =
          item == text ? std::string("not") : std::string("'").append(item).append("' is not");
      error = what + " a track from 0 to " + std::to_string(kLastTrack) + " or a range of them, " +
              kExample;
      return std::nullopt;
    }
    list.ranges_.push_back({*first, *last, open});
    start = comma + 1;
  }
  return list;
}

TrackList TrackList::Covering(const std::set<int>& chosen, const std::set<int>& file_tracks,
                              bool open_end) {
  TrackList list;
  bool in_range = false;
  for (int track : file_tracks) {
    if (!chosen.contains(track)) {
      in_range = false;
      continue;
    }
    if (in_range) {
      list.ranges_.back().last = track;
    } else {
      list.ranges_.push_back({track, track, false});
    }
    in_range = true;
  }
  if (open_end && !list.ranges_.empty() && list.ranges_.back().last == *file_tracks.rbegin() &&
      list.ranges_.back().first != list.ranges_.back().last) {
    list.ranges_.back() = {list.ranges_.back().first, kLastTrack, true};
  }
  return list;
}

bool TrackList::Contains(int track) const {
  for (const Range& range : ranges_) {
    if (track >= range.first && track <= range.last) return true;
  }
  return false;
}

bool TrackList::RunsToTheEnd() const {
  return std::any_of(ranges_.begin(), ranges_.end(), [](const Range& range) { return range.open; });
}

std::vector<std::string> TrackList::Unmatched(const std::set<int>& file_tracks) const {
  std::vector<std::string> unmatched;
  for (const Range& range : ranges_) {
    const auto it = file_tracks.lower_bound(range.first);
    if (it == file_tracks.end() || *it > range.last) unmatched.push_back(ItemText(range));
  }
  return unmatched;
}

std::string TrackList::Text() const {
  std::string text;
  for (const Range& range : ranges_) {
    if (!text.empty()) text += ',';
    text += ItemText(range);
  }
  return text;
}

std::string TrackList::ItemText(const Range& range) {
  if (range.open) return std::to_string(range.first) + "-";
  if (range.first == range.last) return std::to_string(range.first);
  return std::to_string(range.first) + "-" + std::to_string(range.last);
}

}  // namespace corvane
