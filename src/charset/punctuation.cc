// SPDX-License-Identifier: MIT
#include "charset/punctuation.h"

#include <algorithm>

namespace corvane {

namespace {

struct Plain {
  UChar32 from;
  char to;
};

constexpr Plain kPlainPunctuation[] = {
    {0x00A0, ' '},   // no-break space
    {0x2007, ' '},   // figure space
    {0x202F, ' '},   // narrow no-break space
    {0x2010, '-'},   // hyphen
    {0x2011, '-'},   // non-breaking hyphen
    {0x2012, '-'},   // figure dash
    {0x2013, '-'},   // en dash
    {0x2014, '-'},   // em dash
    {0x2015, '-'},   // horizontal bar
    {0x2212, '-'},   // minus sign
    {0x2018, '\''},  // left single quotation mark
    {0x2019, '\''},  // right single quotation mark
    {0x201A, '\''},  // single low-9 quotation mark
    {0x201B, '\''},  // single high-reversed-9 quotation mark
    {0x201C, '"'},   // left double quotation mark
    {0x201D, '"'},   // right double quotation mark
    {0x201E, '"'},   // double low-9 quotation mark
    {0x201F, '"'},   // double high-reversed-9 quotation mark
};

}  // namespace

char PlainPunctuation(UChar32 c) {
  const auto* found = std::find_if(std::begin(kPlainPunctuation), std::end(kPlainPunctuation),
                                   [c](const Plain& p) { return p.from == c; });
  return found == std::end(kPlainPunctuation) ? '\0' : found->to;
}

std::string ExpandEllipses(std::string_view text, char marker, size_t limit, size_t* cut) {
  size_t length = std::min(text.size(), limit);
  std::string out;
  size_t taken = 0;
  for (char c : text) {
    if (out.size() >= limit) break;
    ++taken;
    if (c != marker) {
      out += c;
    } else if (length + 2 <= limit) {
      out += "...";
      length += 2;
    } else {
      out += '.';
    }
  }
  if (cut) *cut = text.size() - taken;
  return out;
}

}  // namespace corvane
