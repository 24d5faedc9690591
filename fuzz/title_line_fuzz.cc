// A song-titles file of any bytes, read line by line as the driver reads it. The source hands
// out its bytes in chunks of a size the input chooses, so line ends fall on every refill
// boundary of the reader, and it may fail from a chosen offset on. The lines must be those of
// an independent split of the same bytes.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_check.h"
#include "platform/program_exit.h"
#include "platform/text_file.h"

namespace {

/// Passes on at most `chunk` bytes a read, as a pipe or a slow disk may.
class ChunkedSource final : public corvane::ByteSource {
 public:
  ChunkedSource(std::unique_ptr<corvane::ByteSource> inner, size_t chunk)
      : inner_(std::move(inner)), chunk_(chunk) {}
  long Read(uint8_t* buffer, size_t size) override {
    return inner_->Read(buffer, std::min(size, chunk_));
  }

 private:
  std::unique_ptr<corvane::ByteSource> inner_;
  size_t chunk_;
};

/// The DOS line rule restated: the text ends at the first 0x1A; a CR, a CR LF or a lone LF ends
/// a line; a line keeps its first 255 bytes.
std::vector<std::string> ReferenceLines(const std::string& bytes) {
  const std::string text = bytes.substr(0, bytes.find('\x1A'));
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t end = std::min(text.find_first_of("\r\n", pos), text.size());
    lines.push_back(text.substr(pos, std::min<size_t>(end - pos, 255)));
    pos = end + 1;
    if (end < text.size() && text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
  }
  return lines;
}

/// Reads every line; a read error ends the list early and reports itself through `failed`.
std::vector<std::string> ReadAll(corvane::TextFile& file, bool& failed) {
  std::vector<std::string> lines;
  failed = false;
  try {
    while (!file.Eof()) lines.push_back(file.ReadLine());
    FUZZ_CHECK(file.ReadLine().empty());
  } catch (const corvane::RunTimeError& e) {
    FUZZ_CHECK(e.fault == corvane::Fault::kReadError);
    failed = true;
  }
  return lines;
}

void CheckLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    FUZZ_CHECK(line.size() <= corvane::TextFile::kMaxLine);
    FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const size_t chunk = input.ConsumeIntegralInRange<size_t>(1, 4096);
  const bool fail = input.ConsumeBool();
  const long fail_after = fail ? input.ConsumeIntegralInRange<long>(0, 1 << 16) : -1;
  const std::string bytes = input.ConsumeRemainingBytesAsString();

  corvane::TextFile file(
      std::make_unique<ChunkedSource>(corvane::MemorySource(bytes, fail_after), chunk));
  bool failed = false;
  const std::vector<std::string> lines = ReadAll(file, failed);
  CheckLines(lines);

  const std::vector<std::string> want = ReferenceLines(bytes);
  if (!failed) {
    FUZZ_CHECK(lines == want);
    return 0;
  }
  // A read error may come only from an offset inside the text the reader still needed.
  FUZZ_CHECK(fail_after <= static_cast<long>(bytes.size()));
  FUZZ_CHECK(lines.size() <= want.size());
  FUZZ_CHECK(std::equal(lines.begin(), lines.end(), want.begin()));
  return 0;
}
