// SPDX-License-Identifier: MIT
#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/program_exit.h"

namespace corvane {
namespace {

std::vector<std::string> ReadAll(std::string bytes) {
  TextFile file(MemorySource(std::move(bytes)));
  std::vector<std::string> lines;
  while (!file.Eof()) lines.push_back(file.ReadLine());
  return lines;
}

using Lines = std::vector<std::string>;

TEST(TextFileTest, LineEndRules) {
  struct Case {
    std::string bytes;
    Lines lines;
  } const cases[] = {
      {"a\rb\r", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},      // Linux line ends
      {"a\n\rb", {"a", "", "b"}},  // LF then CR: two line ends
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\r\nb\x1a"
       "c\r\n",
       {"a", "b"}},
      {"\x1a"
       "abc",
       {}},
      {"last", {"last"}},
      {"", {}},
      {"\r\n", {""}},
      {std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadAll(c.bytes), c.lines) << c.bytes;
    // Up to the end of the file, the lines with their ends are the same lines and every byte.
    const std::string_view bytes(c.bytes.data(), std::min(c.bytes.find('\x1a'), c.bytes.size()));
    std::string joined;
    Lines without_ends;
    for (const std::string_view line : LinesWithEnds(bytes)) {
      joined += line;
      without_ends.emplace_back(line.substr(0, line.find_first_of("\r\n")));
    }
    EXPECT_EQ(joined, bytes);
    EXPECT_EQ(without_ends, c.lines) << c.bytes;
  }
}

TEST(TextFileTest, KeepsThe255FirstCharactersAndSkipsTheRest) {
  const std::string head(255, 'x');
  EXPECT_EQ(ReadAll(head + std::string(45, 'y') + "\r\nnext"), (Lines{head, "next"}));
  // A long line whose CR LF straddles the reader's buffer.
  EXPECT_EQ(ReadAll(std::string(4095, 'z') + "\r\nnext"), (Lines{std::string(255, 'z'), "next"}));
}

// A regression: a UTF-8 line kept 255 bytes, so 200 'č' (400 bytes) reached the deck as 127.
TEST(TextFileTest, Utf8LinesKeep255CharactersAndCountWhatIsCut) {
  std::string c_caron;
  for (int i = 0; i < 300; ++i) c_caron += "\xC4\x8D";  // č
  struct Case {
    const char* name;
    std::string line;
    bool utf8;
    std::string kept;
    size_t cut;
  };
  const Case cases[] = {
      {"300 two-byte letters", "1) " + c_caron, true, "1) " + c_caron.substr(0, 2 * 252), 48},
      {"the same as bytes", "1) " + c_caron, false, "1) " + c_caron.substr(0, 252), 348},
      {"a whole line", "\xC4\x8D", true, "\xC4\x8D", 0},
      {"ASCII", std::string(300, 'a'), true, std::string(255, 'a'), 45},
      {"a cut four-byte letter", std::string(254, 'a') + "\xF0\x9F\x98\x80" + "\xF0\x9F\x98\x80",
       true, std::string(254, 'a') + "\xF0\x9F\x98\x80", 1},
      {"continuation bytes without end", std::string(2000, '\x80'), true, std::string(1020, '\x80'),
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextFile file(MemorySource(c.line + "\r\nnext\r\n"));
    if (c.utf8) file.CountUtf8Characters();
    EXPECT_EQ(file.ReadLine(), c.kept);
    EXPECT_EQ(file.LastLineCut(), c.cut);
    EXPECT_EQ(file.ReadLine(), "next");
    EXPECT_EQ(file.LastLineCut(), 0u);
  }
}

/// Hands out one byte per read, as a slow pipe may.
class OneByteSource final : public ByteSource {
 public:
  explicit OneByteSource(std::string bytes) : bytes_(std::move(bytes)) {}
  long Read(uint8_t* buffer, size_t size) override {
    if (pos_ == bytes_.size() || size == 0) return 0;
    buffer[0] = static_cast<uint8_t>(bytes_[pos_++]);
    return 1;
  }

 private:
  std::string bytes_;
  size_t pos_ = 0;
};

TEST(TextFileTest, Utf8MarkIsSkippedOnlyAtTheStart) {
  const std::string mark = "\xEF\xBB\xBF";
  struct Case {
    std::string bytes;
    bool skipped;
    Lines lines;
  } const cases[] = {
      {mark + "Disc\r\nOne", true, {"Disc", "One"}},
      {mark, true, {}},
      {mark + mark + "x", true, {mark + "x"}},  // only one mark is taken
      {"Disc", false, {"Disc"}},
      {"\xEF\xBB", false, {"\xEF\xBB"}},  // too short for a mark
      {"\xEF\xBBx", false, {"\xEF\xBBx"}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    for (const bool slow : {false, true}) {
      TextFile file(slow ? std::make_unique<OneByteSource>(c.bytes) : MemorySource(c.bytes));
      EXPECT_EQ(file.SkipUtf8Mark(), c.skipped) << c.bytes << " slow " << slow;
      Lines lines;
      while (!file.Eof()) lines.push_back(file.ReadLine());
      EXPECT_EQ(lines, c.lines) << c.bytes << " slow " << slow;
    }
  }
  // The mark does not count towards the first line's 255 characters.
  TextFile file(MemorySource(mark + std::string(300, 'x')));
  ASSERT_TRUE(file.SkipUtf8Mark());
  EXPECT_EQ(file.ReadLine(), std::string(255, 'x'));
}

TEST(TextFileTest, ReadErrorIsARunTimeError) {
  TextFile file(MemorySource("first\r\nsecond\r\n", 9));
  EXPECT_EQ(file.ReadLine(), "first");
  try {
    file.ReadLine();
    FAIL() << "no run-time error";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.fault, Fault::kReadError);
  }
}

TEST(TextFileTest, LookingAheadTakesNoByteAndDefersAReadError) {
  TextFile file(MemorySource("Disc\r\nOne\r\nTwo", 11));
  EXPECT_EQ(file.Head(4), "Disc");
  EXPECT_EQ(file.Head(100), "Disc\r\nOne\r\n");  // as far as the reads go
  EXPECT_EQ(file.ReadLine(), "Disc");
  EXPECT_EQ(file.Head(100), "One\r\n");
  EXPECT_EQ(file.ReadLine(), "One");
  EXPECT_THROW(file.ReadLine(), RunTimeError);
}

}  // namespace
}  // namespace corvane
