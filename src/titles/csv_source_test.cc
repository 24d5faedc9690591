// SPDX-License-Identifier: MIT
#include "titles/csv_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/titles_sources.h"

namespace corvane::titles {
namespace {

using test::ErrorOf;
using test::TrackLines;

TEST(CsvSourceTest, RowsWithAndWithoutHeaderQuotesAndSeparators) {
  struct Case {
    const char* name;
    std::string csv;
    std::vector<std::string> tracks;
    std::string disc = "";
  };
  const Case cases[] = {
      {"no header, no artist column", "1,One\r\n2,Two\r\n", {"1 One / ", "2 Two / "}},
      {"header in another order",
       "Title,Artist,Track\nOne,Ann,2\nTwo,Bob,1\n",
       {"2 One / Ann", "1 Two / Bob"}},
      {"quoted commas, quotes and a line end",
       "track,title,artist\n1,\"Hello, \"\"World\"\"\",\"A, B\"\n2,\"Two\nlines\",\n",
       {"1 Hello, \"World\" / A, B", "2 Two lines / "}},
      {"empty rows, an empty title, padding",
       "\n 1 , One \n\n2,,Bob\n,,\n",
       {"1 One / ", "2  / Bob"}},
      {"semicolons", "track;title\n1;One, two\n", {"1 One, two / "}},
      {"track 0 holds the disc title", "0,The Disc,The Band\n1,One\n", {"1 One / "}, "The Disc"},
      {"a header without a track column", "title\nOne\nTwo\n", {"1 One / ", "2 Two / "}},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    const Album album = ParseCsv(one.csv, "s.csv");
    EXPECT_EQ(TrackLines(album), one.tracks);
    EXPECT_EQ(album.title, one.disc);
  }
}

TEST(CsvSourceTest, BadRowsAreNamed) {
  EXPECT_EQ(ErrorOf([] { ParseCsv("1,One\n2,Tw\"o\n", "s.csv"); }),
            "s.csv: row 2: error parsing data while strict checking enabled");
  EXPECT_EQ(ErrorOf([] { ParseCsv("1,One\n2,\"Two\n", "s.csv"); }),
            "s.csv: row 2: error parsing data while strict checking enabled");
  EXPECT_EQ(ErrorOf([] { ParseCsv("track,title\n1,One\nthree,Three\n", "s.csv"); }),
            "s.csv: row 3: the track number \"three\" is not a number");
}

}  // namespace
}  // namespace corvane::titles
