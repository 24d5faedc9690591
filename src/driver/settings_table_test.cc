// SPDX-License-Identifier: MIT
#include "driver/settings_table.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "driver/settings_file.h"
#include "platform/conversions.h"

namespace corvane {
namespace {

// Every row writes a value as a settings line takes it back: the report's lines and the page's
// saved lines read as the settings they came from.
TEST(SettingsTableTest, EveryRowReadsBackWhatItWrites) {
  Settings changed;
  for (const char* line : {"CSCodePage=utf-8", "PortLPT=$278", "Transmitter=AUDIO:hw:1",
                           "BroadlinkDiscovery=[::1]:99", "TasmotaPassword=Pa ss=Word",
                           "UseKeybRemoteCodes=0", "CommandDelay=$10"}) {
    ASSERT_EQ(ReadSettingLine(line, changed), "") << line;
  }
  // Each read starts from the other settings, so that a value that is not stored shows.
  const Settings defaults;
  const std::pair<const Settings&, const Settings&> ways[] = {{defaults, changed},
                                                              {changed, defaults}};
  for (const auto& [from, into] : ways) {
    for (const SettingRow& row : SettingRows()) {
      SCOPED_TRACE(row.key);
      Settings read = into;
      EXPECT_EQ(ReadSetting(row, SettingText(row, from), read), "");
      EXPECT_EQ(SettingText(row, read), SettingText(row, from));
      EXPECT_EQ(FindSetting(UpCase(row.key)), &row);
    }
  }
  EXPECT_EQ(FindSetting("Colour"), nullptr);
}

}  // namespace
}  // namespace corvane
