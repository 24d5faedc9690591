// SPDX-License-Identifier: MIT
#include "charset/code_pages.h"

#include <array>
#include <cctype>

namespace corvane {

namespace {

constexpr CodePageRow kRows[] = {
    {Latin2, "Latin2", "DOS852 CP852 IBM852 852", "ibm-852", true, "DOS Central European"},
    {Win1250, "Win1250", "Windows-1250 CP1250 1250", "windows-1250", true,
     "Windows Central European"},
    {Kamenicky, "Kamenicky", "Kamenick\xC3\xBD Kamenick\xC3\x9D KEYBCS2 CP895 895", nullptr, true,
     "Czech and Slovak DOS (Kamenicky brothers)"},
    {PlainLetters, "PlainLetters", "", nullptr, true, "plain letters"},
    {Utf8, "UTF8", "UTF-8", nullptr, false, "Unicode"},
    {Win1251, "Win1251", "Windows-1251 CP1251 1251", "windows-1251", true, "Windows Cyrillic"},
    {Win1252, "Win1252", "Windows-1252 CP1252 1252", "windows-1252", true, "Windows Western"},
    {Win1253, "Win1253", "Windows-1253 CP1253 1253", "windows-1253", true, "Windows Greek"},
    {Win1254, "Win1254", "Windows-1254 CP1254 1254", "windows-1254", true, "Windows Turkish"},
    {Win1255, "Win1255", "Windows-1255 CP1255 1255", "windows-1255", true, "Windows Hebrew"},
    {Win1256, "Win1256", "Windows-1256 CP1256 1256", "windows-1256", true, "Windows Arabic"},
    {Win1257, "Win1257", "Windows-1257 CP1257 1257", "windows-1257", true, "Windows Baltic"},
    {Win1258, "Win1258", "Windows-1258 CP1258 1258", "windows-1258", true, "Windows Vietnamese"},
    {Iso8859_1, "ISO-8859-1", "", "ISO-8859-1", true, "ISO Western"},
    {Iso8859_2, "ISO-8859-2", "", "ISO-8859-2", true, "ISO Central European"},
    {Iso8859_3, "ISO-8859-3", "", "ISO-8859-3", true, "ISO South European"},
    {Iso8859_4, "ISO-8859-4", "", "ISO-8859-4", true, "ISO North European"},
    {Iso8859_5, "ISO-8859-5", "", "ISO-8859-5", true, "ISO Cyrillic"},
    {Iso8859_6, "ISO-8859-6", "", "ISO-8859-6", true, "ISO Arabic"},
    {Iso8859_7, "ISO-8859-7", "", "ISO-8859-7", true, "ISO Greek"},
    {Iso8859_8, "ISO-8859-8", "", "ISO-8859-8", true, "ISO Hebrew"},
    {Iso8859_9, "ISO-8859-9", "", "ISO-8859-9", true, "ISO Turkish"},
    {Iso8859_10, "ISO-8859-10", "", "ISO-8859-10", true, "ISO Nordic"},
    {Iso8859_11, "ISO-8859-11", "", "ISO-8859-11", true, "ISO Thai"},
    {Iso8859_13, "ISO-8859-13", "", "ISO-8859-13", true, "ISO Baltic"},
    {Iso8859_14, "ISO-8859-14", "", "ISO-8859-14", true, "ISO Celtic"},
    {Iso8859_15, "ISO-8859-15", "", "ISO-8859-15", true, "ISO Western with the euro"},
    {Iso8859_16, "ISO-8859-16", "", nullptr, true, "ISO South-Eastern European"},
    {Koi8R, "KOI8-R", "", "KOI8-R", true, "Russian KOI8"},
    {Koi8U, "KOI8-U", "", "KOI8-U", true, "Ukrainian KOI8"},
    {Dos437, "DOS437", "CP437 IBM437 437", "ibm-437", true, "DOS United States"},
    {Dos850, "DOS850", "CP850 IBM850 850", "ibm-850", true, "DOS Western"},
    {Dos866, "DOS866", "CP866 IBM866 866", "ibm-866", true, "DOS Cyrillic"},
    {MacRoman, "MacRoman", "Macintosh Mac", "macintosh", true, "Mac OS Roman"},
    {ShiftJis, "Shift_JIS", "SJIS CP932 Windows-31J", "Shift_JIS", false, "Japanese"},
    {EucJp, "EUC-JP", "", "EUC-JP", false, "Japanese (Unix)"},
    {Gb18030, "GB18030", "GBK GB2312 CP936", "GB18030", false, "Simplified Chinese"},
    {Big5, "Big5", "CP950", "windows-950", false, "Traditional Chinese"},
    {EucKr, "EUC-KR", "CP949 UHC", "windows-949", false, "Korean"},
    {Utf16Le, "UTF-16LE", "", "UTF-16LE", false, "Unicode, 16 bits, little end first"},
    {Utf16Be, "UTF-16BE", "", "UTF-16BE", false, "Unicode, 16 bits, big end first"},
};
static_assert(std::size(kRows) == kCodePageCount);

constexpr bool RowsInOrder() {
  for (size_t i = 0; i < std::size(kRows); ++i) {
    if (kRows[i].id != i) return false;
  }
  return true;
}
static_assert(RowsInOrder(), "the rows follow CodePageId");

/// `name` as names are compared: letters and digits only, letters in lower case. The letter ý
/// of "Kamenický" (UTF-8) stays as it is written.
std::string Folded(std::string_view name) {
  std::string folded;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '-' || c == '_' || c == ' ') continue;
    folded += byte < 0x80 ? static_cast<char>(std::tolower(byte)) : c;
  }
  return folded;
}

bool NamesRow(const CodePageRow& row, const std::string& folded) {
  if (Folded(row.name) == folded) return true;
  std::string_view aliases = row.aliases;
  while (!aliases.empty()) {
    const size_t end = aliases.find(' ');
    if (Folded(aliases.substr(0, end)) == folded) return true;
    aliases.remove_prefix(end == std::string_view::npos ? aliases.size() : end + 1);
  }
  return false;
}

}  // namespace

const char* CodePageName(CodePageId id) {
  return id < kCodePageCount ? kRows[id].name : "?";
}

const CodePageRow& CodePageOf(CodePageId id) {
  return kRows[id < kCodePageCount ? id : Win1250];
}

std::optional<CodePageId> FindCodePage(std::string_view name) {
  const std::string folded = Folded(name);
  if (folded.empty()) return std::nullopt;
  for (const CodePageRow& row : kRows) {
    if (row.id != PlainLetters && NamesRow(row, folded)) return row.id;
  }
  return std::nullopt;
}

std::string CodePageNames() {
  std::string names;
  for (const CodePageRow& row : kRows) {
    if (row.id == PlainLetters) continue;
    names += (names.empty() ? "" : ", ") + std::string(row.name);
  }
  return names;
}

bool ReadThroughByteTable(CodePageId id) {
  return id == Latin2 || id == Win1250 || id == Kamenicky;
}

}  // namespace corvane
