// SPDX-License-Identifier: MIT
#include "platform/text_file.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/program_exit.h"

namespace corvane {

namespace {

constexpr int kCr = 0x0D;
constexpr int kLf = 0x0A;
constexpr int kEndOfFile = 0x1A;

class StringSource final : public ByteSource {
 public:
  StringSource(std::string bytes, long fail_after)
      : bytes_(std::move(bytes)), fail_after_(fail_after) {}

  long Read(uint8_t* buffer, size_t size) override {
    if (fail_after_ >= 0 && pos_ >= static_cast<size_t>(fail_after_)) return -1;
    size_t n = std::min(size, bytes_.size() - pos_);
    if (fail_after_ >= 0) n = std::min(n, static_cast<size_t>(fail_after_) - pos_);
    std::memcpy(buffer, bytes_.data() + pos_, n);
    pos_ += n;
    return static_cast<long>(n);
  }

 private:
  std::string bytes_;
  long fail_after_;
  size_t pos_ = 0;
};

/// The bytes a text file had read ahead, then the rest of its source.
class PrefixedSource final : public ByteSource {
 public:
  PrefixedSource(std::string prefix, std::unique_ptr<ByteSource> rest)
      : prefix_(std::move(prefix)), rest_(std::move(rest)) {}

  long Read(uint8_t* buffer, size_t size) override {
    if (taken_ == prefix_.size()) return rest_->Read(buffer, size);
    const size_t n = std::min(size, prefix_.size() - taken_);
    std::memcpy(buffer, prefix_.data() + taken_, n);
    taken_ += n;
    return static_cast<long>(n);
  }

 private:
  std::string prefix_;
  size_t taken_ = 0;
  std::unique_ptr<ByteSource> rest_;
};

}  // namespace

std::unique_ptr<ByteSource> MemorySource(std::string bytes, long fail_after) {
  return std::make_unique<StringSource>(std::move(bytes), fail_after);
}

TextFile::TextFile(std::unique_ptr<ByteSource> source) : source_(std::move(source)) {}

bool TextFile::ReadMore() {
  const long n = ReadSome();
  if (n < 0) throw RunTimeError{Fault::kReadError, "read error on a text file"};
  return n > 0;
}

long TextFile::ReadSome() {
  if (pos_ == end_) pos_ = end_ = 0;
  const long n = source_->Read(buffer_ + end_, kBufferSize - end_);
  if (n == 0) at_end_ = true;
  if (n > 0) end_ += static_cast<size_t>(n);
  return n;
}

int TextFile::Peek() {
  if (pos_ == end_ && (at_end_ || !ReadMore())) return -1;
  return buffer_[pos_];
}

std::string_view TextFile::Head(size_t size) {
  size = std::min(size, kMaxHead);
  if (end_ - pos_ < size && pos_ > 0) {
    std::memmove(buffer_, buffer_ + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
  }
  // A read error ends the look ahead; it is reported when the lines reach it.
  while (end_ - pos_ < size && !at_end_) {
    if (ReadSome() < 0) break;
  }
  return {reinterpret_cast<const char*>(buffer_ + pos_), std::min(size, end_ - pos_)};
}

bool TextFile::SkipMark(std::string_view mark) {
  if (Head(mark.size()) != mark) return false;
  pos_ += mark.size();
  return true;
}

void TextFile::ReadThrough(
    const std::function<std::unique_ptr<ByteSource>(std::unique_ptr<ByteSource>)>& decode) {
  std::string ahead(reinterpret_cast<const char*>(buffer_ + pos_), end_ - pos_);
  // A source that had ended stays ended; its bytes are all in `ahead`.
  std::unique_ptr<ByteSource> rest = at_end_ ? MemorySource({}) : std::move(source_);
  source_ = decode(std::make_unique<PrefixedSource>(std::move(ahead), std::move(rest)));
  pos_ = end_ = 0;
  at_end_ = false;
}

bool TextFile::Eof() {
  const int c = Peek();
  return c < 0 || c == kEndOfFile;
}

std::string TextFile::ReadLine() {
  std::string line;
  size_t characters = 0;
  bool keeping = true;  // whether the character the byte belongs to is kept
  last_line_cut_ = 0;
  for (;;) {
    const int c = Peek();
    if (c < 0 || c == kEndOfFile) return line;
    Take();
    if (c == kLf) return line;
    if (c == kCr) {
      if (Peek() == kLf) Take();
      return line;
    }
    if (!utf8_ || (c & 0xC0) != 0x80) {  // the byte begins a character
      keeping = characters < kMaxLine;
      if (keeping) ++characters;
      if (!keeping) ++last_line_cut_;
    }
    if (keeping && line.size() < kMaxUtf8Line) line.push_back(static_cast<char>(c));
  }
}

std::vector<std::string_view> LinesWithEnds(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos) {
      end = text.size();
    } else {
      end += text.substr(end, 2) == "\r\n" ? 2 : 1;
    }
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end);
  }
  return lines;
}

}  // namespace corvane
