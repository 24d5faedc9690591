// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "charset/code_page.h"
#include "platform/text_file.h"

namespace corvane {

/// Turns the bytes of a text in one code page into UTF-8, piece by piece: a character whose
/// bytes two pieces share comes out whole with the second. A byte or sequence the code page
/// has no character for becomes U+FFFD, never U+001A, which would end a DOS text file.
class TextDecoder {
 public:
  /// The decoder for `id` (any code page but PlainLetters); nullptr, with `error` naming the
  /// code page and ICU's reason, when ICU lacks what it needs.
  static std::unique_ptr<TextDecoder> Create(CodePageId id, std::string& error);
  virtual ~TextDecoder() = default;

  /// Appends the UTF-8 of `bytes` to `out`; `last` says no bytes follow, so a sequence cut off
  /// at their end is U+FFFD.
  virtual void Decode(std::string_view bytes, bool last, std::string& out) = 0;
};

/// `bytes` of `id` in UTF-8 (see TextDecoder); false, with `error` set, when it cannot be made.
bool ToUtf8(std::string_view bytes, CodePageId id, std::string& out, std::string& error);

/// A byte source that gives the UTF-8 of `source`'s bytes in `id`, with its read errors and
/// interruptions where they come.
std::unique_ptr<ByteSource> Utf8Of(std::unique_ptr<ByteSource> source,
                                   std::unique_ptr<TextDecoder> decoder);

}  // namespace corvane
