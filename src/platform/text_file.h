// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

/// Where a text file's bytes come from: a file on disk (the host's DiskFiles), or memory.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  /// What Read returns when a signal interrupted it before any byte came.
  static constexpr long kInterrupted = -2;

  /// Reads up to `size` bytes; returns the count, 0 at the physical end, -1 on a read error, or
  /// kInterrupted.
  virtual long Read(uint8_t* buffer, size_t size) = 0;
};

/// A byte source over a copy of `bytes`; `fail_after`, when set, makes every read from that
/// offset on fail.
std::unique_ptr<ByteSource> MemorySource(std::string bytes, long fail_after = -1);

/// A text file read line by line with the DOS rules: a CR or a lone LF ends a line, an LF right
/// after a CR belongs to that line end, a 0x1A byte or the physical end ends the file. Of each
/// line the first 255 characters are kept and the rest is skipped, so memory stays the same
/// whatever the length of a line. A character is a byte, or in a UTF-8 file (CountUtf8Characters)
/// a byte that is no UTF-8 continuation byte (0x80 to 0xBF) with the continuation bytes after it.
/// A read error throws RunTimeError (kReadError).
class TextFile {
 public:
  static constexpr size_t kMaxLine = 255;
  /// The most bytes a line keeps when its characters are UTF-8's: four for each.
  static constexpr size_t kMaxUtf8Line = 4 * kMaxLine;
  /// The most that Head can look ahead.
  static constexpr size_t kMaxHead = 64 * 1024;

  explicit TextFile(std::unique_ptr<ByteSource> source);

  /// Before the first line: when the file begins with the UTF-8 byte-order mark (EF BB BF),
  /// takes it, so that it is no part of the first line, and returns true.
  bool SkipUtf8Mark() { return SkipMark("\xEF\xBB\xBF"); }
  /// Before the first line: when the file begins with `mark` (a byte-order mark), takes it and
  /// returns true.
  bool SkipMark(std::string_view mark);
  /// From here on the file's bytes are those `decode` makes of them (the bytes not yet taken,
  /// then the rest of the source): a file in another encoding read as UTF-8. Before the first
  /// line.
  void ReadThrough(
      const std::function<std::unique_ptr<ByteSource>(std::unique_ptr<ByteSource>)>& decode);
  /// The next `size` bytes (at most kMaxHead), fewer at the physical end or a read error, read
  /// ahead without being taken: the lines still begin where they did, and a read error is
  /// thrown when the lines reach it.
  std::string_view Head(size_t size);
  /// True at the physical end of the file or before a 0x1A byte.
  bool Eof();
  /// The next line, without its line end. At the end of the file: the empty text.
  std::string ReadLine();
  /// From the next line on, the 255 characters of a line are UTF-8's.
  void CountUtf8Characters() { utf8_ = true; }
  /// How many characters of the line read last were skipped for want of room; 0 for a whole
  /// line.
  size_t LastLineCut() const { return last_line_cut_; }

 private:
  /// The next byte without taking it, or -1 at the physical end.
  int Peek();
  /// Appends the source's next bytes to the buffer; false at the physical end.
  bool ReadMore();
  /// As ReadMore, but returns the source's count, -1 for a read error.
  long ReadSome();
  void Take() { ++pos_; }

  std::unique_ptr<ByteSource> source_;
  static constexpr size_t kBufferSize = kMaxHead;
  uint8_t buffer_[kBufferSize];
  size_t pos_ = 0;
  size_t end_ = 0;
  bool at_end_ = false;
  bool utf8_ = false;
  size_t last_line_cut_ = 0;
};

/// The lines of `text` as TextFile ends them (a CR and an LF after it, a CR, or an LF), each with
/// its own line end; the last without one when the text ends within it. Every other byte, 0x1A
/// too, is part of a line: for a file edited line by line, that keeps every byte.
std::vector<std::string_view> LinesWithEnds(std::string_view text);

}  // namespace corvane
