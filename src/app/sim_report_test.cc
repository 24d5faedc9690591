// SPDX-License-Identifier: MIT
#include "app/sim_report.h"
#include "app/sim_json.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/sim_disc.h"

namespace corvane {
namespace {

using test::SimulateDisc;

const std::string kRule = std::string(79, '=') + "\n";
const std::string kReminder =
    "Remember: a deck writes the titles to the disc only when the disc is ejected.\n";

TEST(SimReportTest, SmallDiscReadsAsTheDeckShowsIt) {
  const SimRun run =
      SimulateDisc("Hits, Vol. 2\r\n1) Intro\r\n12) Finale\r\n", "UseKeybRemoteCodes=0\r\n");
  EXPECT_EQ(RenderReport(BuildReport(run)),
            kRule +
                "The deck will show:\n"
                " MD) Hits? Vol. 2\n"
                "  1) Intro\n"
                " 12) Finale\n"
                "Sending takes 14.795 s on a real deck, in 43 key presses.\n"
                "The titles take 4 of the disc's 255 title cells.\n"
                "The titles file is read as Win1250, the default: the file is plain ASCII.\n"
                "Warnings:\n"
                "  the disc: the deck gets ',' as '?' in \"Hits, Vol. 2\"\n" +
                kReminder);
}

TEST(SimReportTest, LongRunsInMinutesAndAnEmptyDisc) {
  SimReport report;
  report.time = 83'456 * kUnitsPerMillisecond + kUnitsPerMillisecond / 2;
  report.presses = 1;
  EXPECT_EQ(RenderReport(report), kRule +
                                      "The deck will show no titles.\n"
                                      "Sending takes 1 min 23.456 s on a real deck, in 1 key "
                                      "presses.\n"
                                      "The titles take 0 of the disc's 255 title cells.\n"
                                      "Warnings: none.\n" +
                                      kReminder);
}

TEST(SimReportTest, JsonParsesBackIntoWhatWasSent) {
  const SimRun run = SimulateDisc("Disc\r\n1) One\r\n10) Ten\r\n2) [Two]\r\n", "");
  const SimReport report = BuildReport(run);
  const nlohmann::json json = nlohmann::json::parse(ReportJson(report).dump(2));
  EXPECT_EQ(json.at("disc"), "Disc");
  EXPECT_EQ(json.at("tracks"), nlohmann::json({{"1", "One"}, {"2", " Two "}, {"10", "Ten"}}));
  EXPECT_EQ(json.at("presses"), run.press_count);
  EXPECT_DOUBLE_EQ(json.at("seconds").get<double>(),
                   static_cast<double>(run.end) / kUnitsPerSecond);
  EXPECT_EQ(json.at("warnings"), nlohmann::json(report.warnings));
  EXPECT_EQ(report.warnings.size(), 2u);  // track 2 after track 10, and the deck's "[ ]"
  EXPECT_EQ(ReportJson(report).dump().find("\"disc\""), 1u);  // the keys in the order named

  const nlohmann::json no_disc = nlohmann::json::parse(ReportJson(SimReport{}).dump());
  EXPECT_TRUE(no_disc.at("disc").is_null());
  EXPECT_EQ(no_disc.at("tracks"), nlohmann::json::object());
}

}  // namespace
}  // namespace corvane
