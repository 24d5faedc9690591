// SPDX-License-Identifier: MIT
#include "titles/file_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace corvane::titles {
namespace {

TEST(FileNameTest, LeadingNumberIsTheTrackAndGoesWithItsSeparator) {
  struct Case {
    const char* path;
    int number;
    const char* title;
  };
  const Case cases[] = {
      {"rip/01 - Hana Hegerová - Píseň o lásce.flac", 1, "Hana Hegerová - Píseň o lásce"},
      {"02. Song.mp3", 2, "Song"},
      {"03 Song.ogg", 3, "Song"},
      {"004_song.opus", 4, "song"},
      {"12-Finale.wav", 12, "Finale"},
      {"7) Seven.flac", 7, "Seven"},
      {"1999.flac", 0, "1999"},  // four digits: a year, no track
      {"2024 Tour Live.mp3", 0, "2024 Tour Live"},
      {"01.flac", 0, "01"},  // nothing follows the number
      {"01 - .flac", 0, "01 -"},
      {"Song 01.mp3", 0, "Song 01"},
      {"1abc.mp3", 0, "1abc"},  // no separator
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const NamedTrack named = TrackOfFileName(c.path);
    EXPECT_EQ(named.number, c.number);
    EXPECT_EQ(named.title, c.title);
  }
}

TEST(FileNameTest, DiscTrackNameGivesTheDiscAndTheTrack) {
  for (const auto& [path, disc, number, title] : {std::tuple{"1-01 Opening.mp3", 1, 1, "Opening"},
                                                  {"12-03 - Late.flac", 12, 3, "Late"},
                                                  {"12-Finale.wav", 0, 12, "Finale"},
                                                  {"1-1 Short.wav", 0, 1, "1 Short"},
                                                  {"1-01.wav", 0, 0, "1-01"}}) {
    SCOPED_TRACE(path);
    const NamedTrack named = TrackOfFileName(path);
    EXPECT_EQ(named.disc, disc);
    EXPECT_EQ(named.number, number);
    EXPECT_EQ(named.title, title);
  }
  EXPECT_EQ(FileNameTitle("2-01 Start.mp3", 1), "Start");
}

TEST(FileNameTest, NaturalOrderCountsRunsOfDigits) {
  std::vector<std::string> names = {"Track10", "10 Ten", "b", "Track2", "2 Two", "01 One",
                                    "1 One",   "Bonus",  "a", "Track1", "99",    "1999"};
  std::sort(names.begin(), names.end(), NaturalLess);
  EXPECT_EQ(names, (std::vector<std::string>{"01 One", "1 One", "2 Two", "10 Ten", "99", "1999",
                                             "Bonus", "Track1", "Track2", "Track10", "a", "b"}));
}

TEST(FileNameTest, NameKeepsANumberThatIsNotTheTracks) {
  EXPECT_EQ(FileNameTitle("05 - Song.mp3", 5), "Song");
  EXPECT_EQ(FileNameTitle("05 - Song.mp3", 0), "Song");
  EXPECT_EQ(FileNameTitle("99 Luftballons.mp3", 5), "99 Luftballons");
  EXPECT_EQ(FileNameTitle("Song.mp3", 5), "Song");
}

}  // namespace
}  // namespace corvane::titles
