// SPDX-License-Identifier: MIT
#include "titles/file_name.h"

#include <gtest/gtest.h>

#include <string>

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

TEST(FileNameTest, NameKeepsANumberThatIsNotTheTracks) {
  EXPECT_EQ(FileNameTitle("05 - Song.mp3", 5), "Song");
  EXPECT_EQ(FileNameTitle("05 - Song.mp3", 0), "Song");
  EXPECT_EQ(FileNameTitle("99 Luftballons.mp3", 5), "99 Luftballons");
  EXPECT_EQ(FileNameTitle("Song.mp3", 5), "Song");
}

}  // namespace
}  // namespace corvane::titles
