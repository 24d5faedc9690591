#include "platform/text_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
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
  for (const auto& c : cases) EXPECT_EQ(ReadAll(c.bytes), c.lines) << c.bytes;
}

TEST(TextFileTest, KeepsThe255FirstCharactersAndSkipsTheRest) {
  const std::string head(255, 'x');
  EXPECT_EQ(ReadAll(head + std::string(45, 'y') + "\r\nnext"), (Lines{head, "next"}));
  // A long line whose CR LF straddles the reader's buffer.
  EXPECT_EQ(ReadAll(std::string(4095, 'z') + "\r\nnext"), (Lines{std::string(255, 'z'), "next"}));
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

TEST(OpenFileSourceTest, OpensRegularFilesOnly) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("corvane-textfile-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "titles.txt";
  std::ofstream(file) << "Disc\r\n";
  EXPECT_NE(OpenFileSource(file.string()), nullptr);
  EXPECT_EQ(OpenFileSource(dir.string()), nullptr);
  EXPECT_EQ(OpenFileSource((dir / "missing.txt").string()), nullptr);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace corvane
