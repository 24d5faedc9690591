// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace corvane::web {

/// An output stream that hands on what is written to it: whole lines (without their '\n') or,
/// for a console, each piece as it comes. What a run writes on its standard error or its
/// console reaches the pages this way.
class CallbackStream final : public std::ostream {
 public:
  enum class Unit { kLines, kPieces };
  CallbackStream(Unit unit, std::function<void(std::string_view)> take);
  ~CallbackStream() override;
  CallbackStream(const CallbackStream&) = delete;
  CallbackStream& operator=(const CallbackStream&) = delete;

 private:
  class Buffer final : public std::streambuf {
   public:
    Buffer(Unit unit, std::function<void(std::string_view)> take)
        : unit_(unit), take_(std::move(take)) {}
    /// Hands on a line left unfinished.
    void Finish();

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;

   private:
    Unit unit_;
    std::function<void(std::string_view)> take_;
    std::string line_;
  };
  Buffer buffer_;
};

}  // namespace corvane::web
