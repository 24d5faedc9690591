// SPDX-License-Identifier: MIT
#include "charset/text_decoding.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstring>

#include "charset/code_page_chars.h"
#include "charset/code_pages.h"

namespace corvane {

namespace {

constexpr UChar32 kReplacement = 0xFFFD;

void AppendUtf8(UChar32 c, std::string& out) {
  char units[4];
  int32_t n = 0;
  UBool error = false;
  U8_APPEND(units, n, 4, c, error);
  if (error) {
    out += "\xEF\xBF\xBD";
    return;
  }
  out.append(units, static_cast<size_t>(n));
}

class ByteTableDecoder final : public TextDecoder {
 public:
  explicit ByteTableDecoder(const CodePageChars& chars) : chars_(chars) {}
  void Decode(std::string_view bytes, bool, std::string& out) override {
    for (const char c : bytes) {
      const UChar32 u = chars_[static_cast<uint8_t>(c)];
      AppendUtf8(u == U_SENTINEL ? kReplacement : u, out);
    }
  }

 private:
  CodePageChars chars_;
};

class Utf8Decoder final : public TextDecoder {
 public:
  void Decode(std::string_view bytes, bool, std::string& out) override { out.append(bytes); }
};

/// Writes U+FFFD for every byte sequence the converter has no character for.
void ReplaceUnknown(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                    UConverterCallbackReason reason, UErrorCode* status) {
  if (reason > UCNV_IRREGULAR) return;
  *status = U_ZERO_ERROR;
  const UChar replacement = kReplacement;
  ucnv_cbToUWriteUChars(args, &replacement, 1, 0, status);
}

class IcuDecoder final : public TextDecoder {
 public:
  explicit IcuDecoder(UConverter* converter) : converter_(converter) {}
  ~IcuDecoder() override { ucnv_close(converter_); }
  IcuDecoder(const IcuDecoder&) = delete;
  IcuDecoder& operator=(const IcuDecoder&) = delete;

  void Decode(std::string_view bytes, bool last, std::string& out) override {
    const char* source = bytes.data();
    const char* const end = bytes.data() + bytes.size();
    for (;;) {
      UChar units[4096];
      UChar* target = units;
      UErrorCode status = U_ZERO_ERROR;
      ucnv_toUnicode(converter_, &target, units + std::size(units), &source, end, nullptr, last,
                     &status);
      Append(units, static_cast<size_t>(target - units), out);
      if (status != U_BUFFER_OVERFLOW_ERROR) break;
    }
    if (last && lead_ != 0) {
      AppendUtf8(kReplacement, out);
      lead_ = 0;
    }
  }

 private:
  /// The UTF-16 units as UTF-8; a lead surrogate at the end waits for its trail.
  void Append(const UChar* units, size_t count, std::string& out) {
    for (size_t i = 0; i < count; ++i) {
      const UChar unit = units[i];
      if (lead_ != 0) {
        AppendUtf8(U16_IS_TRAIL(unit) ? U16_GET_SUPPLEMENTARY(lead_, unit) : kReplacement, out);
        const bool paired = U16_IS_TRAIL(unit);
        lead_ = 0;
        if (paired) continue;
      }
      if (U16_IS_LEAD(unit)) {
        lead_ = unit;
      } else {
        AppendUtf8(U16_IS_TRAIL(unit) ? kReplacement : unit, out);
      }
    }
  }

  UConverter* converter_;
  UChar lead_ = 0;
};

class DecodedSource final : public ByteSource {
 public:
  DecodedSource(std::unique_ptr<ByteSource> source, std::unique_ptr<TextDecoder> decoder)
      : source_(std::move(source)), decoder_(std::move(decoder)) {}

  long Read(uint8_t* buffer, size_t size) override {
    while (taken_ == decoded_.size() && !ended_) {
      decoded_.clear();
      taken_ = 0;
      uint8_t bytes[16384];
      const long n = source_->Read(bytes, sizeof bytes);
      if (n < 0) return n;
      ended_ = n == 0;
      decoder_->Decode({reinterpret_cast<const char*>(bytes), static_cast<size_t>(n)}, ended_,
                       decoded_);
    }
    const size_t n = std::min(size, decoded_.size() - taken_);
    std::memcpy(buffer, decoded_.data() + taken_, n);
    taken_ += n;
    return static_cast<long>(n);
  }

 private:
  std::unique_ptr<ByteSource> source_;
  std::unique_ptr<TextDecoder> decoder_;
  std::string decoded_;
  size_t taken_ = 0;
  bool ended_ = false;
};

}  // namespace

std::unique_ptr<TextDecoder> TextDecoder::Create(CodePageId id, std::string& error) {
  if (id == Utf8) return std::make_unique<Utf8Decoder>();
  const CodePageRow& row = CodePageOf(id);
  if (row.single_byte) {
    CodePageChars chars;
    if (!CodePageCharacters(id, chars, error)) return nullptr;
    return std::make_unique<ByteTableDecoder>(chars);
  }
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(row.converter, &status);
  if (U_FAILURE(status)) {
    error = std::string("cannot open the code page converter \"") + row.converter +
            "\": " + u_errorName(status);
    return nullptr;
  }
  ucnv_setToUCallBack(converter, ReplaceUnknown, nullptr, nullptr, nullptr, &status);
  return std::make_unique<IcuDecoder>(converter);
}

bool ToUtf8(std::string_view bytes, CodePageId id, std::string& out, std::string& error) {
  const std::unique_ptr<TextDecoder> decoder = TextDecoder::Create(id, error);
  if (!decoder) return false;
  out.clear();
  decoder->Decode(bytes, true, out);
  return true;
}

std::unique_ptr<ByteSource> Utf8Of(std::unique_ptr<ByteSource> source,
                                   std::unique_ptr<TextDecoder> decoder) {
  return std::make_unique<DecodedSource>(std::move(source), std::move(decoder));
}

}  // namespace corvane
