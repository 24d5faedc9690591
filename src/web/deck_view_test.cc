// SPDX-License-Identifier: MIT
#include "web/deck_view.h"

#include <gtest/gtest.h>

#include <tuple>

namespace corvane::web {
namespace {

using Kind = WarningPlace::Kind;

// The rows cover each way PlaceOf decides: a place at the start, which wins over a line number
// after it; a timed warning searched for its first track or disc; and texts that name neither. An
// expected `{}` is the default place, kNone with number 0.
TEST(DeckViewTest, AWarningsPlaceIsTheTitleOrLineItNames) {
  for (const auto& [warning, place] : std::vector<std::pair<std::string, WarningPlace>>{
           {"the disc: the deck gets ',' as '?' in \"Hits, Vol. 2\"", {Kind::kTrack, 0}},
           {"track 12: the deck stores \"A\", not \"AA\"", {Kind::kTrack, 12}},
           {"track 4, line 5: 1 character has no plain form", {Kind::kTrack, 4}},
           {"line 3: \"2.5 Miles Away\" is read as track 2", {Kind::kLine, 3}},
           {"line 4 holds bytes that are not UTF-8: \\xE9", {Kind::kLine, 4}},
           {"3882.697 ms: track 2 titled twice: \"One\", then \"Two\"", {Kind::kTrack, 2}},
           {"100.000 ms: name entry of the disc left open with \"Hi\"", {Kind::kTrack, 0}},
           {"12.5 ms: no track 40 on the disc", {Kind::kTrack, 40}},
           {"the titles take 300 title cells, the disc has 255", {}},
           {"PortLPT is $300, where a PC has no parallel port of its own", {}},
           {"7 ms: press of the stop key with only 2 frames", {}}}) {
    EXPECT_EQ(PlaceOf(warning), place) << warning;
  }
}

// Runs the whole preview rather than made-up warnings, so it also checks that the program's
// wording still matches what PlaceOf looks for. Had a warning's start changed, it would move from
// its row to "general", which must be empty here.
TEST(DeckViewTest, ThePreviewsWarningsStandAtTheirRows) {
  const Disc disc{"Hits, Vol. 2", {{1, "Plain"}, {2, "2.5 Miles Away"}, {3, "Tilde ~"}}};
  const RunFiles files{TitlesFileOf(disc), "UseKeybRemoteCodes=0\n"};
  const nlohmann::json view = DeckViewJson(disc, files, PreviewFiles(files, {}));
  // The comma reaches the deck as '?', while "typed" keeps it: the two fields show the title
  // before and after the deck's characters.
  EXPECT_EQ(view["disc"]["deck"], "Hits? Vol. 2");
  EXPECT_EQ(view["disc"]["typed"], "Hits, Vol. 2");
  EXPECT_EQ(view["disc"]["cells"], 2);
  ASSERT_EQ(view["disc"]["warnings"].size(), 1u);
  EXPECT_EQ(view["tracks"][0]["warnings"].size(), 0u);
  // "2) 2.5 Miles Away" is read as track 2 titled "2.5 Miles Away", as the row says.
  EXPECT_EQ(view["tracks"][1]["deck"], "2.5 Miles Away");
  EXPECT_EQ(view["tracks"][2]["deck"], "Tilde ?");
  EXPECT_NE(view["tracks"][2]["warnings"][0].get<std::string>().find("'~'"), std::string::npos);
  EXPECT_EQ(view["general"].size(), 0u);
  // The disc title comes first, then the tracks in order: titles of 12, 5, 14 and 7 characters
  // take 2, 1, 2 and 1 cells, 6 in all.
  EXPECT_EQ(view["cells"], 2 + 1 + 2 + 1);
  EXPECT_TRUE(view["sends"]);
  EXPECT_GT(view["presses"], 30);
}

TEST(DeckViewTest, TheMeterCountsAgainstTheDecksTitleMemory) {
  const Disc disc{"Disc", {{1, "One"}, {2, "Three"}}};
  RunFiles files{TitlesFileOf(disc), "Deck=/decks/small.deck\n"};
  // The deck description is handed over in `decks` under the very path the settings name, so no
  // such file has to exist on the machine.
  files.decks["/decks/small.deck"] = "Description=keeps ten characters\nDiscLength=10\n";
  const nlohmann::json view = DeckViewJson(disc, files, PreviewFiles(files, {}));
  EXPECT_EQ(view["memory"], 4 + 3 + 5);
  EXPECT_EQ(view["memory_of"], 10);
  // "Disc" and "One" use 7 of the 10 characters, and the 3 left cannot hold the 5 of "Three". The
  // warning speaks of the whole disc at its start, so it names no row and stands in "general".
  EXPECT_EQ(view["general"], (nlohmann::json{"The titles take 12 characters, the deck keeps 10 "
                                             "for a disc: no room for track 2"}));
  // Without a title memory of the deck's, the cells are the meter.
  EXPECT_FALSE(DeckViewJson(disc, files, PreviewFiles({TitlesFileOf(disc), std::nullopt}, {}))
                   .contains("memory"));
}

TEST(DeckViewTest, ALineHintStandsAtTheRowOfItsLine) {
  // A disc title that the program reads as a numbered track: the row says so, and the line's
  // hint, about line 1, stands at the disc title's row.
  const Disc disc{"3.5 Inch Floppy", {{1, "One"}}};
  const RunFiles files{TitlesFileOf(disc), std::nullopt};
  const nlohmann::json view = DeckViewJson(disc, files, PreviewFiles(files, {}));
  EXPECT_EQ(view["disc"]["deck"], nullptr);
  ASSERT_EQ(view["disc"]["warnings"].size(), 2u) << view.dump();
  EXPECT_NE(view["disc"]["warnings"][1].get<std::string>().find("\"3.5 Inch Floppy\" is read as"),
            std::string::npos)
      << view.dump();
}

TEST(DeckViewTest, TheQuickViewShowsWhatTheWholePreviewShows) {
  std::string error;
  const std::unique_ptr<Utf8Translit> translit = Utf8Translit::Create(error);
  ASSERT_TRUE(translit) << error;
  // The titles take in characters outside ASCII, an empty title and one of 300 characters, longer
  // than the 255 that count in a line. The first literal is split because a hex escape runs on
  // over every hex digit: the "b" that follows would become part of it.
  const Disc disc{
      "Hits, Vol. 2 \xE2\x80\x93 \xC4\xBD\xC3\xBA"
      "bostn\xC3\xA1",
      {{1, "Pl\xC3\xADse\xC5\x88 ~ [x]"},
       {2, "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0\xE2\x80\xA6"},
       {3, ""},
       {4, std::string(300, 'y')},
       {5, "Emoji \xF0\x9F\x98\x80 and \xE2\x82\xAC"}}};
  // Both ways of entering titles are compared, since TitleOnDeck gets the choice as an argument
  // and the whole run takes it from the settings.
  for (const bool keyboard_codes : {true, false}) {
    const RunFiles files{TitlesFileOf(disc),
                         std::string("UseKeybRemoteCodes=") + (keyboard_codes ? "1" : "0") + "\n"};
    const nlohmann::json whole = DeckViewJson(disc, files, PreviewFiles(files, {}));
    const nlohmann::json quick = QuickViewJson(disc, files.titles, keyboard_codes, *translit);
    // Only the fields both views fill are compared; the quick view has no warnings. When this
    // fails, QuickViewJson no longer reads, transliterates or maps a line as the program does.
    for (const char* field : {"deck", "typed", "cells"}) {
      EXPECT_EQ(quick["disc"][field], whole["disc"][field]) << field;
      for (size_t i = 0; i < disc.tracks.size(); ++i) {
        EXPECT_EQ(quick["tracks"][i][field], whole["tracks"][i][field]) << i << " " << field;
      }
    }
    EXPECT_EQ(quick["cells"], whole["cells"]);
  }
}

TEST(DeckViewTest, AWarningOnThePageIsWrittenForPeople) {
  std::string error;
  const std::unique_ptr<Utf8Translit> translit = Utf8Translit::Create(error);
  ASSERT_TRUE(translit) << error;
  // Each row pairs a warning in the program's wording with the text for the page, so a change of
  // that wording has to be followed both here and in the patterns of PageWarning. The figures in
  // the long title's row fit together: 303 characters less the 255 that count leave 48 cut.
  for (const auto& [warning, at_row, shown] :
       std::vector<std::tuple<std::string, bool, std::string>>{
           {"the disc, line 1: 1 character has no plain form and reaches the deck as '?' in "
            "\"Best\\xE2\\x84\\xA2 of\": write it in plain letters",
            true,
            "1 character has no plain form and reaches the deck as '?' in \"Best\u2122 of\": "
            "\u2122 (trade mark sign); write it in plain letters"},
           {"track 2, line 3: the line is 303 characters long and only its first 255 count: 48 "
            "characters of the title are cut, and the deck gets \"xx\"... (252 characters): "
            "shorten the title",
            true,
            "The title is too long: 48 characters of the title are cut, and the deck gets "
            "\"xx\"... (252 characters): shorten the title"},
           {"76809.369 ms: track 2 titled twice: \"One\", then \"Two\"", true,
            "Track 2 titled twice: \"One\", then \"Two\""},
           {"line 5: \"2) dup\" is read as track 2 titled \"dup\", after track 3; to go on from "
            "track 3, number the line \"4) dup\"",
            true,
            "\"2) dup\" is read as track 2 titled \"dup\", after track 3; to go on from track 3, "
            "give it track 4"},
           // Away from a row the place stays; bytes that spell no UTF-8 stay escaped.
           {"track 9: \"Stra\\xC3\\x9Fe\" and \"\\xFF\"", false,
            "Track 9: \"Stra\u00DFe\" and \"\\xFF\""}}) {
    EXPECT_EQ(PageWarning(warning, at_row, translit.get()), shown) << warning;
  }
}

}  // namespace
}  // namespace corvane::web
