// SPDX-License-Identifier: MIT
#include "web/importer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/temp_folder.h"
#include "web/settings_edit.h"

namespace corvane::web {
namespace {

using test::TempFolder;

/// A titles file the page opens, saved as its writer saves it, under the settings file and the
/// locale of the machine corvane-web runs on.
struct TitlesFileCase {
  std::string settings_file;  ///< Corvane.ini's text; empty for none
  std::string locale;
  std::string bytes;
  std::string title;  ///< the disc title as a reader of its language writes it
  std::vector<std::string> notices;
};

TEST(ImporterTest, ATitlesFileIsReadInTheEncodingCorvaneReadsItIn) {
  const std::vector<TitlesFileCase> cases = {
      // Windows-1252, Norwegian.
      {"",
       "nb_NO.UTF-8",
       "Bl\xE5"
       "b\xE6rsyltet\xF8j\r\n",
       "Blåbærsyltetøj",
       {"titles.txt: read as Win1252"}},
      // KOI8-R, under a locale that names no Cyrillic code page.
      {"",
       "C.UTF-8",
       "\xEF\xDE\xC9 \xDE\xA3\xD2\xCE\xD9\xC5\n",
       "Очи чёрные",
       {"titles.txt: read as KOI8-R"}},
      // ISO-8859-2, Czech: in Windows-1250 "©»astné".
      {"",
       "cs_CZ.UTF-8",
       "\xA9\xBB"
       "astn\xE9\n",
       "Šťastné",
       {"titles.txt: read as ISO-8859-2"}},
      // Kamenický: DOS 850 reads it as letters too, so the choice is named as a close call.
      {"",
       "cs_CZ.UTF-8",
       "P\xA1se\xA4 o l\xA0sce\n",
       "Píseň o lásce",
       {"titles.txt: read as Kamenicky, a close call: it reads as well in DOS850"}},
      // The locale decides between Windows-1252 and -1250 ("Trčs").
      {"", "fr_FR.UTF-8", "Tr\xE8s\n", "Très", {"titles.txt: read as Win1252"}},
      // Plain ASCII: every code page reads it alike, and nothing is said.
      {"", "C.UTF-8", "Greatest Hits\n", "Greatest Hits", {}},
      // UTF-16 by its mark, whatever the setting says.
      {"CSCodePage=Win1252\n", "", std::string("\xFF\xFE\x0C\x01\x65\x00", 6), "Če", {}},
      // A setting is obeyed: Romanian in Windows-1250 that is also well-formed UTF-8 ("PêUNE").
      {"CSCodePage = Win1250\r\n", "C.UTF-8", "P\xC3\xAAUNE\n", "PĂŞUNE", {}},
      {"; no code page\nStopDelay=3\n", "C.UTF-8", "P\xC3\xAAUNE\n", "PêUNE", {}},
  };
  for (const TitlesFileCase& c : cases) {
    TempFolder folder(TempFolder::Use::kAsCurrentDirectory);
    if (!c.settings_file.empty()) folder.Write("Corvane.ini", c.settings_file);
    const SettingsBase base = ReadSettingsBase([](Simulation&) {});
    const TitlesReading reading{base.settings, base.source, c.locale};
    const Imported imported =
        ImportUpload("/home/me/titles.txt", c.bytes, {}, reading, MusicFolder(""));
    EXPECT_EQ(imported.disc.title, c.title) << c.bytes;
    EXPECT_EQ(imported.notices, c.notices) << c.bytes;
  }
}

}  // namespace
}  // namespace corvane::web
