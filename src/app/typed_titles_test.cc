#include "app/typed_titles.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace corvane {
namespace {

TEST(TypedTitlesTest, TitleLinesAfterTheSendingLineByTheirPrefix) {
  const std::string separator = std::string(79, '-') + "\n";
  const std::string console = "\n\n" + separator + "  3) not yet sending\n" + separator +
                              "Sending data to MiniDisc (press <Esc> to exit)\n" + separator +
                              " MD) Disc\n"
                              "  1) \n"
                              " 25) Mid ) x\n"
                              "  1) Again\n"
                              "Error - no track after 255, title skipped: 9) y\n"
                              "255) Last\n" +
                              separator + "  7) cut sho";
  EXPECT_EQ(TypedTitles(console), (std::map<int, std::string>{
                                      {0, "Disc"}, {1, "Again"}, {25, "Mid ) x"}, {255, "Last"}}));
  EXPECT_TRUE(TypedTitles("  1) before anything was sent\n").empty());
}

}  // namespace
}  // namespace corvane
