// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

/// A choice of titles by their track numbers, as a user writes it: items separated by commas,
/// each a track ("4"), a range ("9-12") or a range to the end ("7-"); 0 is the disc title.
class TrackList {
 public:
  static constexpr int kLastTrack = 255;

  /// The list `text` names, or nullopt with `error` saying what is wrong with it (the item, when
  /// the list has more than one): nothing at all, an empty item, something that is not a number
  /// from 0 to 255, a range running backwards.
  static std::optional<TrackList> Parse(std::string_view text, std::string& error);
  /// The shortest list that selects exactly `chosen` among the tracks a titles file has
  /// (`file_tracks`): neighbours in the file become one range, and with `open_end` a range that
  /// reaches the file's last track is left open ("7-"). `chosen` must not be empty.
  static TrackList Covering(const std::set<int>& chosen, const std::set<int>& file_tracks,
                            bool open_end = true);

  bool Contains(int track) const;
  /// Whether an item runs to the end ("7-"), and so also takes the titles after track 255 that a
  /// whole run skips with a console line, as it meets them.
  bool RunsToTheEnd() const;
  /// The items, as written, that select no track of `file_tracks`.
  std::vector<std::string> Unmatched(const std::set<int>& file_tracks) const;
  /// The list as a user writes it: "0,4,9-12", "7-".
  std::string Text() const;

  bool operator==(const TrackList&) const = default;

 private:
  struct Range {
    int first;
    int last;
    bool open;  ///< written "first-": to the end
    bool operator==(const Range&) const = default;
  };
  static std::string ItemText(const Range& range);

  std::vector<Range> ranges_;
};

}  // namespace corvane
