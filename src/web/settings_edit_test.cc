// SPDX-License-Identifier: MIT
#include "web/settings_edit.h"

#include <gtest/gtest.h>

#include "driver/settings_file.h"
#include "platform/sim/simulation.h"

namespace corvane::web {
namespace {

/// The settings the program reads from `text`, and the line each key came from.
std::pair<Settings, SettingsSource> ReadBy(const std::string& text) {
  Simulation sim;
  sim.AddFile("Corvane.ini", text);
  Settings settings;
  SettingsSource source;
  ReadSettings(sim.dos(), settings, &source);
  return {settings, source};
}

TEST(SettingsEditTest, TheProgramReadsTheChangedValuesOnTheSameLines) {
  const std::string file =
      "; my deck\r\n"
      "commanddelay = 40\r\n"
      "PortLPT=$278\r\n"
      "CommandDelay=50\r\n"  // the last line of a key is the one that counts
      "UseKeybRemoteCodes = 1\r\n"
      "\x1A";
  const std::string text =
      WithSettings(file, {{"CommandDelay", "90"}, {"UseKeybRemoteCodes", "0"}, {"StopDelay", "7"}});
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
  const std::vector<std::string> offered = OfferedTransmitters(Settings{}, {"/dev/lirc2"});
  EXPECT_EQ(offered,
            (std::vector<std::string>{"parport", "lirc", "audio", "broadlink", "/dev/lirc2"}));
  // A word that needs its device comes with the setting's.
  Settings tasmota;
  tasmota.Transmitter = "tasmota:10.0.0.7";
  EXPECT_EQ(
      OfferedTransmitters(tasmota, {}),
      (std::vector<std::string>{"parport", "lirc", "audio", "broadlink", "tasmota:10.0.0.7"}));
  EXPECT_EQ(CheckPageValues(PageValues(Settings{}), offered), std::nullopt);
  for (const auto& [key, value] :
       std::vector<std::pair<std::string, std::string>>{{"Transmitter", "/dev/sda"},
                                                        {"Transmitter", "/dev/lirc1"},
                                                        {"PortLPT", "888"},
                                                        {"CommandDelay", "65536"},
                                                        {"CommandDelay", "-1"},
                                                        {"CommandDelay", "$40"},
                                                        {"UseKeybRemoteCodes", "2"}}) {
    EXPECT_NE(CheckPageValues({{key, value}}, offered), std::nullopt) << key << "=" << value;
  }
  SettingValues values = PageValues(Settings{});
  values["CommandDelay"] = "065";  // the same number
  values["StopDelay"] = "5";
  EXPECT_EQ(Changed(values, Settings{}), (SettingValues{{"StopDelay", "5"}}));
}

}  // namespace
}  // namespace corvane::web
