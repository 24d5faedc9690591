// SPDX-License-Identifier: MIT
#include "charset/translit.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <string>

#include "charset/code_page_chars.h"
#include "charset/punctuation.h"

namespace corvane {

namespace {

// One string per code page and case, indexed by CodePageId.
constexpr CodePageLetters kLetters[] = {
    // Latin2 (DOS code page 852)
    {"\xA0\x9F\xD4\x82\xD8\xA1\xE5\xA2\xFD\xE7\x9C\xA3\x85\xEC\xA7",
     "\xB5\xAC\xD2\x90\xB7\xD6\xD5\xE0\xFC\xE6\x9B\xE9\xDE\xED\xA6"},
    // Win1250
    {"\xE1\xE8\xEF\xE9\xEC\xED\xF2\xF3\xF8\x9A\x9D\xFA\xF9\xFD\x9E",
     "\xC1\xC8\xCF\xC9\xCC\xCD\xD2\xD3\xD8\x8A\x8D\xDA\xD9\xDD\x8E"},
    // Kamenicky
    {"\xA0\x87\x83\x82\x88\xA1\xA4\xA2\xA9\xA8\x9F\xA3\x96\x98\x91",
     "\x8F\x80\x85\x90\x89\x8B\xA5\x95\x9E\x9B\x86\x97\xA6\x9D\x92"},
    // PlainLetters
    {"acdeeinorstuuyz", "ACDEEINORSTUUYZ"},
};

constexpr size_t kMaxLine = 255;
constexpr int kFirstHighByte = 0x80;
constexpr uint8_t kLatin2SectionSign = 0xF5;
constexpr uint8_t kKamenickySectionSign = 0xAD;

void MapLetters(TranslitTable& table, std::string_view from, std::string_view to) {
  for (size_t i = 0; i < from.size(); ++i) {
    table[static_cast<uint8_t>(from[i])] = static_cast<uint8_t>(to[i]);
  }
}

}  // namespace

const CodePageLetters& LettersOf(CodePageId id) {
  return kLetters[id];
}

void BuildTranslitTable(TranslitTable& table, CodePageId source, CodePageId target) {
  const CodePageLetters& from = LettersOf(source);
  const CodePageLetters& to = LettersOf(target);
  std::iota(table.begin(), table.end(), uint8_t{0});
  MapLetters(table, from.lower, to.lower);
  MapLetters(table, from.upper, to.upper);
  if (source == Latin2 && target == Kamenicky) table[kLatin2SectionSign] = kKamenickySectionSign;
}

void Transliterate(const TranslitTable& table, std::string& text) {
  for (char& c : text) c = static_cast<char>(table[static_cast<uint8_t>(c)]);
}

bool BuildPlainText(PlainTextTable& plain, CodePageId source, const Utf8Translit& translit,
                    std::string& error) {
  CodePageChars chars;
  if (!CodePageCharacters(source, chars, error)) return false;
  TranslitTable czech;
  BuildTranslitTable(czech, source, PlainLetters);
  plain.ellipsis = -1;
  for (int byte = 0; byte < 256; ++byte) {
    std::string& form = plain.forms[byte];
    form.assign(1, static_cast<char>(czech[byte]));
    // Bytes below 0x80 and the Czech letters stay as the table maps them.
    if (byte < kFirstHighByte || czech[byte] != byte || chars[byte] == U_SENTINEL) continue;
    if (chars[byte] == kEllipsis) plain.ellipsis = byte;
    if (std::optional<std::string> plain_form = translit.PlainForm(chars[byte])) form = *plain_form;
  }
  return true;
}

void ToPlainText(const PlainTextTable& plain, std::string& text, size_t* cut) {
  std::string out;
  for (const char c : text) out += plain.forms[static_cast<uint8_t>(c)];
  if (plain.ellipsis >= 0 && out.find(static_cast<char>(plain.ellipsis)) != std::string::npos) {
    text = ExpandEllipses(out, static_cast<char>(plain.ellipsis), kMaxLine, cut);
    return;
  }
  if (cut) *cut = out.size() - std::min(out.size(), kMaxLine);
  out.resize(std::min(out.size(), kMaxLine));
  text = std::move(out);
}

}  // namespace corvane
