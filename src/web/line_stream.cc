// SPDX-License-Identifier: MIT
#include "web/line_stream.h"

namespace corvane::web {

CallbackStream::CallbackStream(Unit unit, std::function<void(std::string_view)> take)
    : std::ostream(nullptr), buffer_(unit, std::move(take)) {
  rdbuf(&buffer_);
}

CallbackStream::~CallbackStream() {
  buffer_.Finish();
}

void CallbackStream::Buffer::Finish() {
  if (!line_.empty()) take_(line_);
  line_.clear();
}

CallbackStream::Buffer::int_type CallbackStream::Buffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char byte = traits_type::to_char_type(c);
  xsputn(&byte, 1);
  return c;
}

std::streamsize CallbackStream::Buffer::xsputn(const char* text, std::streamsize count) {
  std::string_view piece(text, static_cast<size_t>(count));
  if (unit_ == Unit::kPieces) {
    if (!piece.empty()) take_(piece);
    return count;
  }
  for (size_t end; (end = piece.find('\n')) != std::string_view::npos;) {
    line_.append(piece.substr(0, end));
    take_(line_);
    line_.clear();
    piece.remove_prefix(end + 1);
  }
  line_.append(piece);
  return count;
}

}  // namespace corvane::web
