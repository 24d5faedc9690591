// SPDX-License-Identifier: MIT
#include "titles/csv_source.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "testing/titles_sources.h"

namespace corvane::titles {
namespace {

using test::ErrorOf;
using test::TrackLines;

// Feeds short CSV texts straight to ParseCsv and compares what comes back with literal
// expectations. TrackLines flattens an album to one "number title / artist" string per track, and
// ErrorOf turns a refusal into its message, so both can be compared as plain text. The name
// "s.csv" only shows up in messages; the content comes from the string. Most checks run from
// tables of cases, and the --columns test first passes its option text through ParseCsvColumns and
// hands the result on.
TEST(CsvSourceTest, RowsWithAndWithoutHeaderQuotesAndSeparators) {
  struct Case {
    const char* name;
    std::string csv;
    std::vector<std::string> tracks;
    // A case that leaves this out still checks something: the album title must stay empty when no
    // row has track 0.
    std::string disc = "";
  };
  // In the padding case, blank rows and ",," vanish and " One " loses its spaces, but "2,,Bob"
  // stays as a track with an empty title. In the semicolon case the first line has no comma, so
  // the comma in "One, two" is text.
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
      // Regressions: Excel's "sep=;" line was a row (the titles became "Nr.", "1", "2"), a
      // tab-separated file was split at its commas, and CR LF in a quoted field gave two spaces.
      {"Excel's sep= line",
       "sep=;\r\nNr.;Titel\r\n1;Eins\r\n2;Zwei\r\n",
       {"1 Eins / ", "2 Zwei / "}},
      {"sep= of a comma", "sep=,\n1,One; two\n", {"1 One; two / "}},
      {"tab-separated",
       "Track\tTitle\tArtist\n1\tFirst\tA\n2\t Second\tArtist, with comma B\n",
       {"1 First / A", "2 Second / Artist, with comma B"}},
      {"CR LF in a quoted field", "1,\"Two\r\nlines\"\r\n", {"1 Two lines / "}},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    Notices notices;
    const Album album = ParseCsv(one.csv, "s.csv", notices);
    // Order counts: the reordered header expects track 2 before track 1, so tracks keep the order
    // of their rows and are not sorted by number.
    EXPECT_EQ(TrackLines(album), one.tracks);
    EXPECT_EQ(album.title, one.disc);
    EXPECT_EQ(notices, Notices{});
  }
}

// A regression: only English headers were known, so "Číslo,Název,Interpret" failed with "row 1:
// the track number "Číslo" is not a number".
TEST(CsvSourceTest, HeadersAsSpreadsheetsInEveryLanguageSaveThem) {
  struct Case {
    const char* name;
    std::string csv;
    std::vector<std::string> tracks;
    Notices notices = {};
  };
  // With unknown names, "Pořadí skl." holds 1 and 2 and becomes the track. "Dílo" has two
  // different values against one in "Zpěv", so it is the title. "Délka" also has two, but times
  // such as 3:45 count neither as whole numbers nor as the title's text.
  const Case cases[] = {
      {"Czech",
       "Číslo,Název,Interpret\n1,Píseň,Hana\n2,Dvě,Karel\n",
       {"1 Píseň / Hana", "2 Dvě / Karel"}},
      {"German with semicolons", "Nr.;Titel;Interpret\n1;Eins;Ann\n", {"1 Eins / Ann"}},
      {"Slovak, upper case", "ČÍSLO;NÁZOV;UMELEC\n2;Dva;Ján\n", {"2 Dva / Ján"}},
      {"French, another order", "Titre,Artiste,N°\nUn,Édith,1\n", {"1 Un / Édith"}},
      {"Polish", "Lp.,Tytuł,Wykonawca\n1,Jeden,Anna\n", {"1 Jeden / Anna"}},
      {"names unknown: found by their values",
       "Pořadí skl.,Délka,Dílo,Zpěv\n1,3:45,Píseň,Hana\n2,4:10,Dvě,Hana\n",
       {"1 Píseň / Hana", "2 Dvě / Hana"},
       {"s.csv: the header names no column for track \"Pořadí skl.\" (column 1), title "
        "\"Dílo\" (column 3), artist \"Zpěv\" (column 4), as its values tell; --columns "
        "names others"}},
      {"one name unknown", "Track,Song,Zpěvák\n1,One,Ann\n", {"1 One / Ann"}},
      {"an unknown title column",
       "Nr,Stück\n1,Eins\n2,Zwei\n",
       {"1 Eins / ", "2 Zwei / "},
       {"s.csv: the header names no column for title \"Stück\" (column 2), as its values tell; "
        "--columns names others"}},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    Notices notices;
    EXPECT_EQ(TrackLines(ParseCsv(one.csv, "s.csv", notices)), one.tracks);
    EXPECT_EQ(notices, one.notices);
  }
}

TEST(CsvSourceTest, ColumnsOptionNamesWhatEachColumnHolds) {
  std::string error;
  const std::optional<CsvColumns> columns = ParseCsvColumns("-,artist,track,title", error);
  ASSERT_TRUE(columns) << error;
  // The option lists columns in file order while the struct goes track, title, artist: "-" uses up
  // column 0, so artist is 1, track 2 and title 3. The extra parentheses keep the macro from
  // splitting at the commas in the braces.
  EXPECT_EQ(*columns, (CsvColumns{2, 3, 1}));
  Notices notices;
  // The first row is the header, since its track field is no number.
  EXPECT_EQ(TrackLines(ParseCsv("x,A,B,C\n,Ann,1,One\n", "s.csv", notices, columns)),
            std::vector<std::string>{"1 One / Ann"});
  // Same columns, but the track field here is 1, so the first row is already data.
  EXPECT_EQ(TrackLines(ParseCsv("x,Ann,1,One\n", "s.csv", notices, columns)),
            std::vector<std::string>{"1 One / Ann"});
  // Without a track column the rows are numbered in order; a first row of names is the header.
  const std::optional<CsvColumns> titles_only = ParseCsvColumns("title", error);
  EXPECT_EQ(TrackLines(ParseCsv("Název\nJedna\nDvě\n", "s.csv", notices, titles_only)),
            (std::vector<std::string>{"1 Jedna / ", "2 Dvě / "}));
  // "Jedna" is no known column name, unlike "Název" above, so the first row counts as track 1.
  EXPECT_EQ(TrackLines(ParseCsv("Jedna\nDvě\n", "s.csv", notices, titles_only)),
            (std::vector<std::string>{"1 Jedna / ", "2 Dvě / "}));
  EXPECT_EQ(notices, Notices{});
  const std::pair<const char*, const char*> bad[] = {
      {"track,name", "a column is track, title, artist or -, not 'name'"},
      {"title,title", "it names the title twice"},
      {"track,-", "it names no title column"},
  };
  for (const auto& [text, message] : bad) {
    EXPECT_FALSE(ParseCsvColumns(text, error)) << text;
    // One string serves all the calls, so an exact match also requires each failure to replace the
    // previous message.
    EXPECT_EQ(error, message);
  }
}

TEST(CsvSourceTest, BadRowsAreNamed) {
  Notices notices;
  EXPECT_EQ(ErrorOf([&] { ParseCsv("1,One\n2,Tw\"o\n", "s.csv", notices); }),
            "s.csv: row 2: error parsing data while strict checking enabled");
  // The open quote swallows the rest of the text, yet the error must still name row 2, where it
  // began.
  EXPECT_EQ(ErrorOf([&] { ParseCsv("1,One\n2,\"Two\n", "s.csv", notices); }),
            "s.csv: row 2: error parsing data while strict checking enabled");
  // The header counts as row 1, so the number matches the line a spreadsheet shows.
  EXPECT_EQ(ErrorOf([&] { ParseCsv("track,title\n1,One\nthree,Three\n", "s.csv", notices); }),
            "s.csv: row 3: the track number \"three\" is not a number");
}

// A field "-0" was taken for the disc title, and a second row of track 0 replaced the first.
TEST(CsvSourceTest, TrackNumbersAreDigitsAndTheDiscTitleComesOnce) {
  // A valid row comes first on purpose: a first row whose track field is no number would be taken
  // as the header instead of being refused. The long number is all digits, so it gets its own
  // message.
  const std::pair<std::string, std::string> cases[] = {
      {"1,One\n-0,Disc\n", "s.csv: row 2: the track number \"-0\" is not a number"},
      {"1,One\n+1,Two\n", "s.csv: row 2: the track number \"+1\" is not a number"},
      {"1,One\n99999999999,Two\n", "s.csv: row 2: the track number \"99999999999\" is too large"},
      {"0,Disc\n1,One\n0,Other Disc\n",
       "s.csv: row 3: track 0, the disc title, is given twice (also at row 1)"},
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(one.first);
    Notices notices;
    EXPECT_EQ(ErrorOf([&] { ParseCsv(one.first, "s.csv", notices); }), one.second);
  }
}

}  // namespace
}  // namespace corvane::titles
