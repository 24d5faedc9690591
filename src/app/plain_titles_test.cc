// SPDX-License-Identifier: MIT
// Whole runs on the virtual deck of titles as people write them: in UTF-8 without a mark, in
// each DOS code page with all its accented letters, with typographic punctuation, from a pipe,
// and with the settings in the user's config folder.

#include <fcntl.h>
#include <unicode/ucnv.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/sim_run.h"
#include "charset/code_pages.h"
#include "platform/disk/disk_files.h"

namespace corvane {
namespace {

/// A Czech and Slovak album as an ordinary editor saves it: UTF-8 without a mark.
constexpr const char* kAlbum =
    "Ľúbostné piesne z Tatier\n"
    "1) Dážď nad Ďumbierom\n"
    "2) Kôň a päť ľalií\n"
    "3) Vŕba pri potoku\n"
    "4) Kĺb a šľacha\n"
    "5) Žluťoučký kůň úpěl\n"
    "6) Ďábelské ódy\n"
    "7) Čerešne zo záhrady\n"
    "8) Šťastie a smútok\n"
    "9) ÔSMA ŤAŽKÁ ÚLOHA\n"
    "10) Řeka v noci\n"
    "11) Ľadová noc - Ä Ĺ Ŕ Ň Ě\n"
    "12) Mäkký chlieb (live)\n";

const std::map<int, std::string> kAlbumOnDeck = {
    {1, "Dazd nad Dumbierom"}, {2, "Kon a pat lalii"},         {3, "Vrba pri potoku"},
    {4, "Klb a slacha"},       {5, "Zlutoucky kun upel"},      {6, "Dabelske ody"},
    {7, "Ceresne zo zahrady"}, {8, "Stastie a smutok"},        {9, "OSMA TAZKA ULOHA"},
    {10, "Reka v noci"},       {11, "Ladova noc - A L R N E"}, {12, "Makky chlieb (live)"},
};
constexpr const char* kAlbumDiscOnDeck = "Lubostne piesne z Tatier";

/// `utf8` in the code page of ICU's converter `name`.
std::string Encode(const char* name, const std::string& utf8) {
  std::string out(utf8.size() * 2 + 4, '\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t n = ucnv_convert(name, "UTF-8", out.data(), static_cast<int32_t>(out.size()),
                                 utf8.data(), static_cast<int32_t>(utf8.size()), &status);
  EXPECT_TRUE(U_SUCCESS(status)) << name << ": " << u_errorName(status);
  out.resize(static_cast<size_t>(std::max(n, 0)));
  return out;
}

/// The files of one run: the titles file "titles.txt", a settings file in the current directory
/// unless it is nullopt, and any other files and environment variables.
struct Files {
  std::string titles;
  std::optional<std::string> ini;
  std::map<std::string, std::string> others = {};
  std::map<std::string, std::string> env = {};
};

/// The files in memory; with `disk`, every other name is opened there.
SimSetup WithFiles(const Files& files, FileStore* disk = nullptr) {
  return [files, disk](Simulation& sim) {
    sim.ReadFilesFrom(disk);
    sim.AddFile("titles.txt", files.titles);
    if (files.ini) sim.AddFile("Corvane.ini", *files.ini);
    for (const auto& [name, bytes] : files.others) sim.AddFile(name, bytes);
    for (const auto& [name, value] : files.env) sim.SetEnv(name, value);
  };
}

/// The run; it must report no run-time error. Its stderr goes to `err`, when given.
SimRun Simulate(const Files& files, std::vector<std::string> args = {"titles.txt"},
                FileStore* disk = nullptr, std::string* err = nullptr) {
  std::ostringstream stderr_text;
  SimRun run = RunOnVirtualDeck(args, stderr_text, nullptr, WithFiles(files, disk));
  EXPECT_EQ(stderr_text.str().find("run-time error"), std::string::npos) << stderr_text.str();
  EXPECT_EQ(run.exit_code, 0);
  if (err) *err = stderr_text.str();
  return run;
}

constexpr const char* kNoSettingsWarning =
    "Warning: Ini file \"Corvane.ini\" not found - using default values.\n";

TEST(PlainTitlesTest, AlbumReachesTheDeckAsPlainLettersInEveryEncoding) {
  struct Case {
    const char* name;
    std::string titles;
    std::optional<std::string> ini;
  };
  const Case cases[] = {
      {"UTF-8 without a mark or settings", kAlbum, std::nullopt},
      {"UTF-8 with a mark that wins over the setting", "\xEF\xBB\xBF" + std::string(kAlbum),
       "CSCodePage=Latin2\r\n"},
      {"UTF-8 named by its usual spelling", kAlbum, "CSCodePage=utf-8\r\n"},
      {"Win1250 by default", Encode("windows-1250", kAlbum), std::nullopt},
      {"Latin2", Encode("ibm-852", kAlbum), "CSCodePage=Latin2\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SimRun run = Simulate({c.titles, c.ini});
    EXPECT_EQ(run.disc_title, kAlbumDiscOnDeck);
    EXPECT_EQ(run.track_titles, kAlbumOnDeck);
    EXPECT_TRUE(run.deck_warnings.empty());
  }
}

TEST(PlainTitlesTest, CodePageIsUtf8OnlyWhenNothingElseSaysSo) {
  const std::string pisen = "P\xC3\xADse\xC5\x88";  // Píseň in UTF-8
  // After 64 KiB of comments a file is no longer looked at.
  std::string late;
  while (late.size() < 64 * 1024) late += "; a comment that is only ASCII\r\n";
  struct Case {
    const char* name;
    std::string titles;
    std::string ini;
    std::string disc;
  };
  const Case cases[] = {
      {"no setting", pisen, "", "Pisen"},
      {"a code page set", pisen, "CSCodePage=Win1250", "PA-seL "},  // Ă, a soft hyphen, Ĺ
      {"invalid UTF-8", "P\xEDse\xF2 \xC5", "", "Pisen L"},
      {"ASCII only", "Pisen", "", "Pisen"},
      // A regression: these Win1250 bytes (VÝŠKA) are well-formed UTF-8, a Syriac mark on a
      // Latin letter, and were read as such ("V?KA").
      {"Win1250 that is well-formed UTF-8",
       "V\xDD\x8A"
       "KA",
       "", "VYSKA"},
      {"letters beyond the first 64 KiB", late + pisen, "", "PA-seL "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Simulate({c.titles, c.ini}).disc_title, c.disc);
  }
}

// Every file that was not UTF-8 was read as Windows-1250, with no word: ISO-8859-2 "Šťastné"
// reached the deck as "(C)>>astne", Windows-1254 "Işık" as "Ityk", Russian and Greek as Latin
// letters that mean nothing; UTF-16 was read byte by byte, its lines split at the CR byte of a
// "č". Now the file's own encoding is found, or taken from its mark, and named.
TEST(PlainTitlesTest, EachFileIsReadInItsOwnEncodingAndItsScriptAsItsReadersWriteIt) {
  const auto in = [](const char* code_page, const std::string& utf8) {
    UErrorCode status = U_ZERO_ERROR;
    std::string bytes(utf8.size() * 4 + 4, '\0');
    const int32_t n =
        ucnv_convert(code_page, "UTF-8", bytes.data(), static_cast<int32_t>(bytes.size()),
                     utf8.data(), static_cast<int32_t>(utf8.size()), &status);
    EXPECT_TRUE(U_SUCCESS(status)) << code_page;
    bytes.resize(static_cast<size_t>(n));
    return bytes;
  };
  struct Case {
    std::string titles;
    const char* locale;
    std::string disc;
    CodePageId code_page;
    TitlesEncoding::Why why;
  };
  using Why = TitlesEncoding::Why;
  const Case cases[] = {
      {"\xA9\xBB\x61\x73\x74\x6E\xE9", "C.UTF-8", "Stastne", Iso8859_2, Why::kFound},
      {in("windows-1252", "Blåbærsyltetøj"), "C.UTF-8", "Blabaersyltetoj", Win1252, Why::kFound},
      {in("windows-1252", "Le cœur à l'envers"), "cs_CZ.UTF-8", "Le coeur a l'envers", Win1252,
       Why::kFound},
      {in("windows-1254", "Işık"), "C.UTF-8", "Isik", Win1254, Why::kFound},
      {in("windows-1251", "Катюша"), "C.UTF-8", "Katyusha", Win1251, Why::kFound},
      {in("KOI8-R", "Очи чёрные"), "ru_RU.UTF-8", "Ochi chernyye", Koi8R, Why::kFound},
      {in("windows-1253", "Αθήνα"), "C.UTF-8", "Athina", Win1253, Why::kFound},
      {in("Shift_JIS", "日本の歌"), "ja_JP.UTF-8", "nippon no uta", ShiftJis, Why::kFound},
      {"\xFF\xFE" + in("UTF-16LE", "Če\r\nška"), "C.UTF-8", "Ce", Utf16Le, Why::kMark},
      {"\xFE\xFF" + in("UTF-16BE", "Česká"), "C.UTF-8", "Ceska", Utf16Be, Why::kMark},
      {"\xE2\x9D\xA4\xEF\xB8\x8F Love", "C.UTF-8", "? Love", Utf8, Why::kFound},
      // A Windows-1250 file that cannot tell stays Windows-1250, under any locale.
      {"Plain", "ja_JP.UTF-8", "Plain", Win1250, Why::kDefault},
      {"\xC8\x65sk\xE1", "en_US.UTF-8", "Ceska", Win1250, Why::kFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.disc);
    const SimRun run = Simulate({c.titles, "", {}, {{"LANG", c.locale}}});
    EXPECT_EQ(run.disc_title, c.disc);
    ASSERT_TRUE(run.titles_notes.encoding);
    EXPECT_EQ(CodePageName(run.titles_notes.encoding->code_page), CodePageName(c.code_page));
    EXPECT_EQ(run.titles_notes.encoding->why, c.why);
  }
  // The UTF-16 file's second line is the first track's, whole.
  EXPECT_EQ(Simulate({"\xFF\xFE" + in("UTF-16LE", "Disc\r\nČeská"), ""}).track_titles.at(1),
            "Ceska");
}

// A set code page is obeyed as before, also one the file does not read well in.
TEST(PlainTitlesTest, ASetCodePageIsObeyed) {
  const std::string koi8 = "\xEF\xDE\xC9";  // "Очи" in KOI8-R
  EXPECT_EQ(Simulate({koi8, "CSCodePage=KOI8-R"}).disc_title, "Ochi");
  EXPECT_EQ(Simulate({koi8, "CSCodePage=Win1251"}).disc_title, "pYUY");  // пЮЙ
  EXPECT_EQ(Simulate({"P\xA1se\xA4", "CSCodePage=Kamenicky"}).disc_title, "Pisen");
}

TEST(PlainTitlesTest, EveryAccentedLetterOfEachCodePageBecomesItsPlainLetter) {
  struct Case {
    const char* code_page;
    std::string title;
    const char* plain;
  };
  // ä ľ ĺ ô ŕ, Ä Ľ Ĺ Ô Ŕ, then letters of other languages; the Czech letters are covered by the
  // round trips.
  const Case cases[] = {
      {"Win1250", "\xE4\xBE\xE5\xF4\xE0 \xC4\xBC\xC5\xD4\xC0 \xB3\xF5\xFC\xF6\xE6\xF0\xB9\xFE",
       "allor ALLOR louocdat"},
      {"Latin2", "\x84\x96\x92\x93\xEA \x8E\x95\x91\xE2\xE8 \x88\x8B\x81\x94\x86\xD0\xA5\xEE",
       "allor ALLOR louocdat"},
      {"Kamenicky", "\x84\x8C\x8D\x93\xAA \x8E\x9C\x8A\xA7\xAB \x81\x94\x9A\x99",
       "allor ALLOR uoUO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code_page);
    const SimRun run = Simulate({c.title, std::string("CSCodePage=") + c.code_page});
    EXPECT_EQ(run.disc_title, c.plain);
  }
}

// A regression: the code pages knew only letters with a diacritic, so "Straße Grüße" reached
// the deck as "Stra e Gru e" in Win1250 and Latin2, and as "Strasse Grusse" in UTF-8.
TEST(PlainTitlesTest, SharpSIsSsInEveryEncoding) {
  const std::string title = "Disk\n1) Straße Grüße\n";
  struct Case {
    const char* name;
    std::string titles;
    std::string ini;
  };
  const Case cases[] = {
      {"UTF-8", title, ""},
      {"Win1250", Encode("windows-1250", title), ""},
      {"Latin2", Encode("ibm-852", title), "CSCodePage=Latin2\r\n"},
      {"Kamenicky",
       "Disk\n1) Stra\xE1"
       "e Gr\x81\xE1"
       "e\n",
       "CSCodePage=Kamenicky\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* keyb : {"1", "0"}) {
      const SimRun run = Simulate({c.titles, c.ini + "UseKeybRemoteCodes=" + keyb + "\r\n"});
      EXPECT_EQ(run.track_titles, (std::map<int, std::string>{{1, "Strasse Grusse"}})) << keyb;
      EXPECT_NE(run.console.find("  1) Strasse Grusse\n"), std::string::npos) << keyb;
    }
  }
}

TEST(PlainTitlesTest, TypographicPunctuationReachesTheDeckInItsPlainForm) {
  struct Case {
    const char* code_page;
    std::string title;
    const char* plain;
  };
  const Case cases[] = {
      {"Win1250",
       "\x84Tak\x93 \x82"
       "ano\x91 \x93x\x94 \x91y\x92 a\x96"
       "b\x97"
       "c d\xA0"
       "e Sbohem\x85",
       "\"Tak\" 'ano' \"x\" 'y' a-b-c d e Sbohem..."},
      {"Latin2",
       "d\xFF"
       "e",
       "d e"},
      {"Kamenicky",
       "d\xFF"
       "e",
       "d e"},
      {"UTF8", "„Tak“ ‚ano‘ “x” ‘y’ a–b—c−1 d\u00A0e Sbohem…",
       "\"Tak\" 'ano' \"x\" 'y' a-b-c-1 d e Sbohem..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code_page);
    EXPECT_EQ(Simulate({c.title, std::string("CSCodePage=") + c.code_page}).disc_title, c.plain);
  }
}

TEST(PlainTitlesTest, TitlesComeFromAPipe) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], kAlbum, std::strlen(kAlbum)), static_cast<ssize_t>(std::strlen(kAlbum)));
  close(fds[1]);
  DiskFiles disk;
  const SimRun run = Simulate({"", ""}, {"/dev/fd/" + std::to_string(fds[0])}, &disk);
  close(fds[0]);
  EXPECT_EQ(run.disc_title, kAlbumDiscOnDeck);
  EXPECT_EQ(run.track_titles, kAlbumOnDeck);
}

// Standard input belongs to the process: the run takes it over in a child of its own.
TEST(PlainTitlesDeathTest, DashReadsTheTitlesFromStandardInput) {
  EXPECT_EXIT(
      {
        int fds[2];
        if (pipe(fds) != 0 || dup2(fds[0], STDIN_FILENO) < 0) std::_Exit(2);
        if (write(fds[1], kAlbum, std::strlen(kAlbum)) < 0) std::_Exit(2);
        close(fds[1]);
        std::ostringstream err;
        DiskFiles disk;
        const SimRun run = RunOnVirtualDeck({"-"}, err, nullptr, WithFiles({"", ""}, &disk));
        std::_Exit(run.track_titles == kAlbumOnDeck && run.disc_title == kAlbumDiscOnDeck ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// What the console says of the settings file stays; stderr says which file was read and where a
// missing one was looked for, and which file a current directory's hides.
TEST(PlainTitlesTest, SettingsComeFromTheConfigFolderWhenTheCurrentDirectoryHasNone) {
  const std::string ini = "PortLPT=$278\r\nOops\r\n";
  const std::string read = "Error in ini file - on line: 2\n";
  const auto bad_line = [](const std::string& file) {
    return "corvane: " + file + ": line 2: no \"=\" between a key and its value\n";
  };
  struct Case {
    const char* name;
    Files files;
    std::string messages;
    uint16_t port;
    std::string err;
  };
  const Case cases[] = {
      {"XDG_CONFIG_HOME",
       {"x", std::nullopt, {{"/cfg/corvane/Corvane.ini", ini}}, {{"XDG_CONFIG_HOME", "/cfg"}}},
       read,
       0x278,
       bad_line("/cfg/corvane/Corvane.ini")},
      {"HOME",
       {"x", std::nullopt, {{"/home/u/.config/corvane/Corvane.ini", ini}}, {{"HOME", "/home/u"}}},
       read,
       0x278,
       bad_line("/home/u/.config/corvane/Corvane.ini")},
      {"a relative XDG_CONFIG_HOME is ignored",
       {"x",
        std::nullopt,
        {{"/home/u/.config/corvane/Corvane.ini", ini}, {"cfg/corvane/Corvane.ini", ""}},
        {{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "cfg"}}},
       read,
       0x278,
       bad_line("/home/u/.config/corvane/Corvane.ini")},
      {"the current directory's wins",
       {"x", "", {{"/cfg/corvane/Corvane.ini", ini}}, {{"XDG_CONFIG_HOME", "/cfg"}}},
       "",
       0x378,
       "corvane: settings from Corvane.ini in the current folder; /cfg/corvane/Corvane.ini is "
       "not read\n"},
      {"neither",
       {"x", std::nullopt, {}, {{"XDG_CONFIG_HOME", "/cfg"}}},
       kNoSettingsWarning,
       0x378,
       "corvane: no settings file: looked for Corvane.ini (in any case of its letters) in the "
       "current folder and for /cfg/corvane/Corvane.ini\n"},
      {"neither, and no config folder",
       {"x", std::nullopt, {}, {}},
       kNoSettingsWarning,
       0x378,
       "corvane: no settings file: looked for Corvane.ini (in any case of its letters) in the "
       "current folder; with neither XDG_CONFIG_HOME nor HOME set, no config folder\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string err;
    const SimRun run = Simulate(c.files, {"titles.txt"}, nullptr, &err);
    const std::string banner_end = "Corvane v 2.0\n" + std::string(79, '-') + "\n";
    const size_t after_banner = run.console.find(banner_end) + banner_end.size();
    EXPECT_EQ(run.console.substr(after_banner, c.messages.size()), c.messages);
    EXPECT_EQ(run.settings.PortLPT, c.port);
    EXPECT_EQ(run.disc_title, "x");
    EXPECT_EQ(err, c.err);
  }
}

}  // namespace
}  // namespace corvane
