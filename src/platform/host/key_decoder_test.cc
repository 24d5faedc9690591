// SPDX-License-Identifier: MIT
#include "platform/host/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {
namespace {

using std::chrono::milliseconds;

/// Bytes that reach the decoder together, `at_ms` after the start.
struct Arrival {
  std::string bytes;
  int at_ms;
};

/// Feeds the arrivals and takes every key that waits at `read_at_ms`, as a byte string.
std::string KeysAt(const std::vector<Arrival>& arrivals, int read_at_ms) {
  KeyDecoder decoder;
  for (const Arrival& a : arrivals) {
    for (char c : a.bytes) decoder.Feed(static_cast<uint8_t>(c), milliseconds(a.at_ms));
  }
  std::string keys;
  while (decoder.KeyWaiting(milliseconds(read_at_ms))) keys += static_cast<char>(decoder.Take());
  return keys;
}

std::string Extended(uint8_t scan_code) {
  return std::string(1, '\0') + static_cast<char>(scan_code);
}

struct Case {
  const char* name;
  std::vector<Arrival> arrivals;
  int read_at_ms;
  std::string keys;
};

TEST(KeyDecoderTest, BytesBecomeKeys) {
  const std::string esc = "\x1b";
  const std::string unknown = Extended(KeyDecoder::kUnknownScanCode);
  const std::vector<Case> cases = {
      {"plain bytes", {{"ab\r", 0}}, 0, "ab\r"},
      {"lone Esc, window not over", {{esc, 0}}, 24, ""},
      {"lone Esc, window over", {{esc, 0}}, 25, esc},
      {"bytes before an Esc go first", {{"a" + esc, 0}}, 1, "a"},
      {"Up, CSI", {{esc + "[A", 0}}, 0, Extended(0x48)},
      {"Down, SS3", {{esc + "OB", 0}}, 0, Extended(0x50)},
      {"Right and Left", {{esc + "[C" + esc + "[D", 0}}, 0, Extended(0x4D) + Extended(0x4B)},
      {"Home and End, letters", {{esc + "[H" + esc + "OF", 0}}, 0, Extended(0x47) + Extended(0x4F)},
      {"Home and End, numbers",
       {{esc + "[1~" + esc + "[4~", 0}},
       0,
       Extended(0x47) + Extended(0x4F)},
      {"rxvt Home and End", {{esc + "[7~" + esc + "[8~", 0}}, 0, Extended(0x47) + Extended(0x4F)},
      {"Ins Del PgUp PgDn",
       {{esc + "[2~" + esc + "[3~" + esc + "[5~" + esc + "[6~", 0}},
       0,
       Extended(0x52) + Extended(0x53) + Extended(0x49) + Extended(0x51)},
      {"F1 to F4, SS3",
       {{esc + "OP" + esc + "OQ" + esc + "OR" + esc + "OS", 0}},
       0,
       Extended(0x3B) + Extended(0x3C) + Extended(0x3D) + Extended(0x3E)},
      {"F5 F6 F10 F11 F12",
       {{esc + "[15~" + esc + "[17~" + esc + "[21~" + esc + "[23~" + esc + "[24~", 0}},
       0,
       Extended(0x3F) + Extended(0x40) + Extended(0x44) + Extended(0x85) + Extended(0x86)},
      {"F1 and F5, Linux console",
       {{esc + "[[A" + esc + "[[E", 0}},
       0,
       Extended(0x3B) + Extended(0x3F)},
      {"modified Up reads as Up", {{esc + "[1;5A", 0}}, 0, Extended(0x48)},
      {"unknown CSI final", {{esc + "[Z", 0}}, 0, unknown},
      {"unknown tilde number", {{esc + "[99~", 0}}, 0, unknown},
      {"unknown SS3 final", {{esc + "Ox", 0}}, 0, unknown},
      {"sequence split within the window", {{esc, 0}, {"[", 10}, {"A", 20}}, 20, Extended(0x48)},
      {"incomplete sequence at window end", {{esc + "[1;", 0}}, 25, unknown},
      {"incomplete sequence, window not over", {{esc + "[1;", 0}}, 24, ""},
      {"bytes after the window are keys", {{esc, 0}, {"[A", 30}}, 30, esc + "[A"},
      {"Esc then a letter", {{esc + "x", 0}}, 0, esc + "x"},
      {"two Escs", {{esc + esc, 0}}, 25, esc + esc},
      {"Esc in a broken sequence starts anew",
       {{esc + "[" + esc + "[B", 0}},
       0,
       unknown + Extended(0x50)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeysAt(c.arrivals, c.read_at_ms), c.keys) << c.name;
  }
}

TEST(KeyDecoderTest, PendingEscapeDecidesAfterTheWindow) {
  KeyDecoder decoder;
  EXPECT_FALSE(decoder.DecidesAt());
  decoder.Feed(KeyDecoder::kEsc, milliseconds(100));
  decoder.Feed('[', milliseconds(110));
  ASSERT_TRUE(decoder.DecidesAt());
  EXPECT_EQ(*decoder.DecidesAt(), milliseconds(125));
  EXPECT_TRUE(decoder.KeyWaiting(milliseconds(125)));
  EXPECT_FALSE(decoder.DecidesAt());
}

TEST(KeyDecoderTest, AnExtendedKeyWaitsUntilBothBytesAreTaken) {
  KeyDecoder decoder;
  for (char c : std::string("\x1b[Ax")) decoder.Feed(static_cast<uint8_t>(c), milliseconds(0));
  ASSERT_TRUE(decoder.KeyWaiting(milliseconds(0)));
  EXPECT_EQ(decoder.Take(), 0);
  ASSERT_TRUE(decoder.KeyWaiting(milliseconds(0)));
  EXPECT_EQ(decoder.Take(), 0x48);
  ASSERT_TRUE(decoder.KeyWaiting(milliseconds(0)));
  EXPECT_EQ(decoder.Take(), 'x');
  EXPECT_FALSE(decoder.KeyWaiting(milliseconds(1000)));
}

}  // namespace
}  // namespace corvane
