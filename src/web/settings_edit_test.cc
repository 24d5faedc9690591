// SPDX-License-Identifier: MIT
#include "web/settings_edit.h"

#include <gtest/gtest.h>

#include "driver/settings_file.h"
#include "platform/sim/simulation.h"

namespace corvane::web {
namespace {

/// The settings the program reads from `text`, and the line each key came from.
std::pair<Settings, SettingsSource> ReadBy(const std::string& text) {
  // The text becomes the simulated machine's settings file and goes through ReadSettings, the
  // reader ReadSettingsBase uses, so the tests check what the program makes of the text and not
  // just its bytes.
  Simulation sim;
  sim.AddFile("Corvane.ini", text);
  Settings settings;
  SettingsSource source;
  ReadSettings(sim.dos(), settings, &source);
  return {settings, source};
}

TEST(SettingsEditTest, TheProgramReadsTheChangedValuesOnTheSameLines) {
  // Holds what WithSettings must cope with: a key given twice in different case, keys with and
  // without spaces round "=", CRLF ends and a closing 0x1A.
  const std::string file =
      "; my deck\r\n"
      "commanddelay = 40\r\n"
      "PortLPT=$278\r\n"
      "CommandDelay=50\r\n"  // the last line of a key is the one that counts
      "UseKeybRemoteCodes = 1\r\n"
      "\x1A";
  const std::string text =
      WithSettings(file, {{"CommandDelay", "90"}, {"UseKeybRemoteCodes", "0"}, {"StopDelay", "7"}});
  // Only the second CommandDelay line changes; "commanddelay = 40" stays, as it is overridden
  // anyway. StopDelay had no line, so it gets one with the file's CRLF, before the 0x1A byte.
  EXPECT_EQ(text,
            "; my deck\r\n"
            "commanddelay = 40\r\n"
            "PortLPT=$278\r\n"
            "CommandDelay = 90\r\n"
            "UseKeybRemoteCodes = 0\r\n"
            "StopDelay = 7\r\n"
            "\x1A");
  const auto [settings, source] = ReadBy(text);
  EXPECT_EQ(settings.CommandDelay, 90);
  EXPECT_FALSE(settings.UseKeybRemoteCodes);
  EXPECT_EQ(settings.StopDelay, 7);
  EXPECT_EQ(settings.PortLPT, 0x278);
  EXPECT_EQ(source.lines,
            (std::map<std::string, int>{
                {"COMMANDDELAY", 4}, {"PORTLPT", 3}, {"USEKEYBREMOTECODES", 5}, {"STOPDELAY", 6}}));
  // A file without a last line end, or none at all.
  EXPECT_EQ(WithSettings("StopDelay=1", {{"StopDelay", "2"}, {"CommandDelay", "3"}}),
            "StopDelay = 2\nCommandDelay = 3\n");
  EXPECT_EQ(WithSettings("", {{"Transmitter", "/dev/lirc1"}}), "Transmitter = /dev/lirc1\n");
}

TEST(SettingsEditTest, ThePageChangesOnlyItsSettingsAndOnlyTheOfferedTransmitters) {
  const std::vector<std::string> offered =
      OfferedTransmitters(Settings{}, {*ParseTransmitter("/dev/lirc2")});
  // The table's words come first and in its order, then the path. "tasmota" is absent, as nothing
  // here names its device.
  EXPECT_EQ(offered,
            (std::vector<std::string>{"parport", "lirc", "audio", "broadlink", "/dev/lirc2"}));
  // A word that needs its device comes with the setting's.
  Settings tasmota;
  tasmota.Transmitter = *ParseTransmitter("tasmota:10.0.0.7");
  EXPECT_EQ(
      OfferedTransmitters(tasmota, {}),
      (std::vector<std::string>{"parport", "lirc", "audio", "broadlink", "tasmota:10.0.0.7"}));
  // What PageValues writes must pass the check unchanged, or a page sent back untouched would be
  // refused.
  EXPECT_EQ(CheckPageValues(PageValues(Settings{}), offered), std::nullopt);
  // The page's values are read as the settings file reads the lines they become.
  EXPECT_EQ(CheckPageValues({{"CommandDelay", "$40"}, {"UseKeybRemoteCodes", "+0"}}, offered),
            std::nullopt);
  // Each is refused for a reason of its own: PortLPT is a setting the page does not show,
  // "commanddelay" is not the key as the table writes it, 65536 is one past the range, and the
  // value with "\n" would begin a second setting.
  const std::pair<std::string, std::string> bad[] = {
      {"Transmitter", "/dev/sda"}, {"Transmitter", "/dev/lirc1"}, {"PortLPT", "888"},
      {"commanddelay", "5"},       {"CommandDelay", "65536"},     {"CommandDelay", "-1"},
      {"CommandDelay", "40 ms"},   {"CommandDelay", ""},          {"CommandDelay", "5\nPortLPT=64"},
      {"UseKeybRemoteCodes", "2"}};
  for (const auto& [key, value] : bad) {
    EXPECT_NE(CheckPageValues({{key, value}}, offered), std::nullopt) << key << "=" << value;
  }
  // The line the value would make stands before the reason, as FindPageProblem hands over both.
  EXPECT_EQ(CheckPageValues({{"CommandDelay", "65536"}}, offered),
            "CommandDelay = 65536: the value 65536 is out of range: 0 to 65535");
  EXPECT_EQ(CheckPageValues({{"UseKeybRemoteCodes", "2"}}, offered),
            "UseKeybRemoteCodes = 2: UseKeybRemoteCodes is 0 or 1, not 2");
  SettingValues values = PageValues(Settings{});
  values["CommandDelay"] = "$41";  // the same number
  values["StopDelay"] = "5";
  // "$41" is 65, which CommandDelay has already, and the other values are the defaults themselves,
  // so StopDelay alone is left.
  EXPECT_EQ(Changed(values, Settings{}), (SettingValues{{"StopDelay", "5"}}));
  // "+0" is read as the number 0, which switches the setting off.
  EXPECT_FALSE(WithValues(Settings{}, {{"UseKeybRemoteCodes", "+0"}}).UseKeybRemoteCodes);
}

TEST(SettingsEditTest, ThePageBuildsItsFieldsFromTheTable) {
  const nlohmann::json fields = PageFields({"parport", "/dev/lirc2"});
  // A field for every value the page is given, and no other.
  SettingValues keys;
  // A field whose key PageValues lacks would still add an entry here, with an empty value, so the
  // comparison below fails for a field too many as well as for one missing.
  for (const nlohmann::json& field : fields)
    keys[field["key"]] = PageValues(Settings{})[field["key"]];
  EXPECT_EQ(keys, PageValues(Settings{}));
  // An ASSERT, because the checks below pick fields by their place and would mean nothing in
  // another order.
  ASSERT_EQ(fields[0]["key"], "Transmitter");
  EXPECT_EQ(fields[0]["choices"], nlohmann::json::parse(R"([{"value":"parport","words":"parport"},
      {"value":"/dev/lirc2","words":"/dev/lirc2"}])"));
  EXPECT_EQ(fields[1]["choices"][1],
            nlohmann::json::parse(R"({"value":"0","words":"the deck's character keys"})"));
  // The whole field is compared, so a typed number must have no "choices" at all, not even an
  // empty list.
  EXPECT_EQ(fields[2], nlohmann::json::parse(R"({"key":"CommandDelay","label":"before every code",
      "group":"Waits in milliseconds","input":"number"})"));
}

}  // namespace
}  // namespace corvane::web
