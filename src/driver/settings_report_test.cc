// SPDX-License-Identifier: MIT
#include "driver/settings_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/simulation.h"

namespace corvane {
namespace {

std::vector<std::string> ReportOf(const std::string& file) {
  Simulation sim;
  sim.AddFile("Corvane.ini", file);
  Settings settings;
  SettingsSource source;
  ReadSettings(sim.dos(), settings, &source);
  return SettingsInForce(settings, source);
}

TEST(SettingsReportTest, EverySettingWithWhereItCameFromAndAPasswordOnlyAsSet) {
  EXPECT_EQ(ReportOf("CSCodePage=utf-8\r\n"
                     "Transmitter=AUDIO:hw:1\r\n"
                     "TasmotaPassword=Se cret\r\n"
                     "; the deck is slow\r\n"
                     "CommandDelay=$10\r\n"
                     "MqttUser=deck\r\n"
                     "MqttPassword=Se cret 2\r\n"),
            (std::vector<std::string>{
                "CSCodePage=UTF8             Corvane.ini, line 1",
                "PortLPT=888                 default",
                "Transmitter=audio:hw:1      Corvane.ini, line 2 (the sound card hw:1)",
                "IrCarrier=40000             default",
                "BroadlinkDiscovery=255.255.255.255 default",
                "TasmotaUser=admin           default",
                "TasmotaPassword=********    Corvane.ini, line 3",
                "MqttUser=deck               Corvane.ini, line 6",
                "MqttPassword=********       Corvane.ini, line 7",
                "MqttTls=0                   default",
                "UseKeybRemoteCodes=1        default",
                "CommandDelay=16             Corvane.ini, line 5",
                "StopDelay=0                 default",
                "SelectTrackDelay=0          default",
                "SetNameModeDelay=250        default",
                "ReSetNameModeDelay=0        default",
                "ChangeTitleModeDelay=860    default",
                "Deck=                       default (the deck the DOS program was written for)",
                "Timing=dos                  default",
            }));
  EXPECT_EQ(ReportOf("TasmotaPassword=\r\n")[0],
            "CSCodePage=Win1250          default (the titles file's encoding is found from its bytes)");
  EXPECT_EQ(ReportOf("TasmotaPassword=\r\n")[6], "TasmotaPassword=            Corvane.ini, line 1");
}

}  // namespace
}  // namespace corvane
