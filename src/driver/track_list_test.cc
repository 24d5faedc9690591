// SPDX-License-Identifier: MIT
#include "driver/track_list.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace corvane {
namespace {

TrackList Parsed(const std::string& text) {
  std::string error;
  std::optional<TrackList> list = TrackList::Parse(text, error);
  EXPECT_TRUE(list) << text << ": " << error;
  return list.value_or(TrackList{});
}

TEST(TrackListTest, ItemsSelectTracksRangesAndTheRest) {
  const TrackList list = Parsed("0,4,9-12,200-");
  EXPECT_EQ(list.Text(), "0,4,9-12,200-");
  std::vector<int> selected;
  for (int track = 0; track <= TrackList::kLastTrack; ++track) {
    if (list.Contains(track)) selected.push_back(track);
  }
  std::vector<int> expected = {0, 4, 9, 10, 11, 12};
  for (int track = 200; track <= 255; ++track) expected.push_back(track);
  EXPECT_EQ(selected, expected);
  EXPECT_EQ(Parsed("007").Text(), "7");
  EXPECT_EQ(Parsed("5-5").Text(), "5");
}

TEST(TrackListTest, MalformedListsAreRefused) {
  for (const char* text : {",", "1,", ",1", "1,,2", "x", "-3", "3-1", "256", "1-256", "1000",
                           "1 ,2", "+1", "1-2-3", "--", "0x10"}) {
    std::string error;
    EXPECT_FALSE(TrackList::Parse(text, error)) << text;
    EXPECT_NE(error, "") << text;
  }
}

TEST(TrackListTest, UnmatchedItemsAreThoseThatSelectNoTitleOfTheFile) {
  const std::set<int> file = {0, 1, 2, 3, 7, 8};
  EXPECT_EQ(Parsed("0,2-5,9-,8").Unmatched(file), std::vector<std::string>{"9-"});
  EXPECT_EQ(Parsed("4-6,50").Unmatched(file), (std::vector<std::string>{"4-6", "50"}));
  EXPECT_EQ(Parsed("0").Unmatched({1, 2}), std::vector<std::string>{"0"});
}

TEST(TrackListTest, CoveringJoinsNeighboursOfTheFileAndOpensTheLastRange) {
  const std::set<int> file = {0, 1, 2, 3, 7, 8, 12};
  const struct {
    std::set<int> chosen;
    const char* text;
  } cases[] = {
      {{3, 7, 8, 12}, "3-"},  // 4 to 6 are no tracks of the file
      {{0, 2, 3}, "0,2-3"},   // 1 stays out
      {{12}, "12"},           // a single last track needs no range
      {{1, 8}, "1,8"},       {{0, 1, 2, 3, 7, 8, 12}, "0-"},
  };
  for (const auto& c : cases) {
    const TrackList list = TrackList::Covering(c.chosen, file);
    EXPECT_EQ(list.Text(), c.text);
    for (int track : file) EXPECT_EQ(list.Contains(track), c.chosen.contains(track)) << track;
  }
}

}  // namespace
}  // namespace corvane
