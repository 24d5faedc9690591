// SPDX-License-Identifier: MIT
#include "transmit/ir_blaster_codes.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace corvane {
namespace {

TEST(BroadlinkCodeTest, TheIrDataOfTheProtocolsOwnExample) {
  // The protocol's notes give a header of 8920 and 4450 µs as 0x00 0x01 0x24 and 0x92; then a
  // mark of 600 µs (20 units) and the space after it, 25.8 ms (845 units, 0x034d).
  const std::vector<uint32_t> units =
      ToBroadlinkUnits(std::vector<uint32_t>{8920, 4450, 600}, 25800);
  EXPECT_EQ(units, (std::vector<uint32_t>{292, 146, 20, 845}));
  EXPECT_EQ(BroadlinkIrData(units), (std::vector<uint8_t>{0x26, 0x00, 0x08, 0x00, 0x00, 0x01, 0x24,
                                                          0x92, 0x14, 0x00, 0x03, 0x4d}));
}

TEST(BroadlinkCodeTest, EdgesAreRoundedFromTheirExactTimeSoALongCodeDoesNotDrift) {
  // 600 µs is 19.66 units: rounded one by one, 300 of them would come out 102 µs long.
  const std::vector<uint32_t> micros(299, 600);
  const std::vector<uint32_t> units = ToBroadlinkUnits(micros, 600);
  EXPECT_EQ(std::accumulate(units.begin(), units.end(), 0u), 5898u);  // 180 ms in 2^-15 s
  const std::vector<uint32_t> played = BroadlinkMicros(units);
  uint64_t want = 0, got = 0;
  for (size_t i = 0; i < played.size(); ++i) {
    want += i < micros.size() ? micros[i] : 600;
    got += played[i];
    ASSERT_LE(got > want ? got - want : want - got, 16u) << "edge " << i;  // half a unit
  }
}

TEST(BroadlinkCodeTest, NoDurationIsBelowOneUnitOrAboveWhatTwoBytesHold) {
  EXPECT_EQ(ToBroadlinkUnits(std::vector<uint32_t>{5}, 3'000'000),
            (std::vector<uint32_t>{1, 65535}));
}

TEST(TasmotaCarrierTest, OnlyAnUnmodulatedSignalIsBeyondIt) {
  EXPECT_TRUE(TasmotaCarrierProblem(0));
  EXPECT_FALSE(TasmotaCarrierProblem(40000));
  EXPECT_FALSE(TasmotaCarrierProblem(38000));
}

}  // namespace
}  // namespace corvane
