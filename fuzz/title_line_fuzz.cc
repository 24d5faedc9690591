// SPDX-License-Identifier: MIT
// A song-titles file of any bytes, read line by line and cleaned and parsed as the driver does.
// The source hands out its bytes in chunks of a size the input chooses, so line ends fall on
// every refill boundary of the reader, and it may fail from a chosen offset on. The lines must
// be those of an independent split of the same bytes, and each parsed line what an independent
// parse makes of it. Looking ahead at the file's start changes none of its lines, the judgement
// whether that start is well-formed UTF-8 is ICU's validation of the same bytes, and a start
// that reads as UTF-8 is well-formed and holds a byte beyond ASCII.

#include <fuzzer/FuzzedDataProvider.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "charset/utf8_text.h"
#include "driver/text_spaces.h"
#include "driver/title_line.h"
#include "fuzz_check.h"
#include "platform/conversions.h"
#include "platform/program_exit.h"
#include "platform/text_file.h"
#include "reference_text.h"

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

/// The title-line rule restated for a trimmed line: the first ')' at positions 2 to 4, else the
/// first '.' there, delimits a number from 1 to 255; anything else leaves the whole line as the
/// title of track 0. Empty lines and comments give nothing.
std::optional<corvane::TitleLine> ReferenceParse(const std::string& s) {
  if (s.empty() || s[0] == ';') return std::nullopt;
  size_t p = s.find(')');
  if (p < 1 || p > 3) p = s.find('.');
  if (p < 1 || p > 3) return corvane::TitleLine{0, s};
  const corvane::NumberResult n = corvane::TextToNumber(reference::Trim(s.substr(0, p)));
  if (n.error || n.value < 1 || n.value > 255) return corvane::TitleLine{0, s};
  return corvane::TitleLine{static_cast<uint8_t>(n.value), reference::Trim(s.substr(p + 1))};
}

/// Tabs to spaces, trimming and parsing, each against its rule.
void CheckCleanAndParse(const std::string& line) {
  const std::string spaced = corvane::TabsToSpaces(line);
  std::string want_spaced = line;
  std::replace(want_spaced.begin(), want_spaced.end(), '\t', ' ');
  FUZZ_CHECK(spaced == want_spaced);
  const std::string clean = corvane::TrimSpaces(spaced);
  FUZZ_CHECK(clean == reference::Trim(spaced));

  corvane::TitleLine got{42, "untouched"};
  const bool is_title = corvane::ParseTitleLine(clean, got);
  const std::optional<corvane::TitleLine> want = ReferenceParse(clean);
  FUZZ_CHECK(is_title == want.has_value());
  if (!is_title) {
    FUZZ_CHECK(got.Track == 42 && got.Title == "untouched");
    return;
  }
  FUZZ_CHECK(got.Track == want->Track && got.Title == want->Title);
}

/// Well-formed UTF-8 by ICU's strict conversion.
bool IcuValid(const std::string& s) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strFromUTF8(nullptr, 0, &length, s.data(), static_cast<int32_t>(s.size()), &status);
  return status != U_INVALID_CHAR_FOUND && status != U_ILLEGAL_CHAR_FOUND;
}

/// Whether a file's first bytes are well-formed UTF-8, restated: up to the first 0x1A; when more
/// follows, the last one to three bytes may be the start of a well-formed sequence.
bool ReferenceWellFormed(std::string head, bool more_follows) {
  if (const size_t end = head.find('\x1A'); end != std::string::npos) {
    head.resize(end);
    more_follows = false;
  }
  if (IcuValid(head)) return true;
  if (!more_follows) return false;
  for (size_t cut = 1; cut <= 3 && cut <= head.size(); ++cut) {
    const std::string whole = head.substr(0, head.size() - cut);
    const std::string tail = head.substr(head.size() - cut);
    for (const std::string& pad : {std::string(3, '\x80'), std::string(3, '\xBF')}) {
      for (size_t more = 1; more <= 3; ++more) {
        if (IcuValid(whole) && IcuValid(tail + pad.substr(0, more)) &&
            static_cast<uint8_t>(tail[0]) >= 0xC0) {
          return true;
        }
      }
    }
  }
  return false;
}

/// Looks ahead at the file's start; the look must neither throw nor take a byte.
void CheckHead(corvane::TextFile& file, const std::string& bytes, size_t size) {
  const std::string head(file.Head(size));
  FUZZ_CHECK(head.size() <= size);
  FUZZ_CHECK(bytes.compare(0, head.size(), head) == 0);
  const bool more = head.size() == size;
  const bool well_formed = ReferenceWellFormed(head, more);
  FUZZ_CHECK(corvane::IsWellFormedUtf8(head, more) == well_formed);
  const std::string text = head.substr(0, head.find('\x1A'));
  const bool beyond_ascii =
      std::any_of(text.begin(), text.end(), [](char c) { return static_cast<uint8_t>(c) >= 0x80; });
  FUZZ_CHECK(!corvane::ReadsAsUtf8(head, more) || (well_formed && beyond_ascii));
}

void CheckLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    FUZZ_CHECK(line.size() <= corvane::TextFile::kMaxLine);
    FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos);
    CheckCleanAndParse(line);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const size_t chunk = input.ConsumeIntegralInRange<size_t>(1, 4096);
  const bool fail = input.ConsumeBool();
  const long fail_after = fail ? input.ConsumeIntegralInRange<long>(0, 1 << 16) : -1;
  const size_t head = input.ConsumeIntegralInRange<size_t>(0, corvane::TextFile::kMaxHead);
  const std::string bytes = input.ConsumeRemainingBytesAsString();

  corvane::TextFile file(
      std::make_unique<ChunkedSource>(corvane::MemorySource(bytes, fail_after), chunk));
  CheckHead(file, bytes, head);
  bool failed = false;
  const std::vector<std::string> lines = ReadAll(file, failed);
  CheckLines(lines);

  const std::vector<std::string> want = reference::Lines(bytes);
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
