// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "charset/code_page.h"

namespace corvane {

/// One code page a titles file, a sheet, a playlist, a CSV file or the settings file may be
/// written in: the name the settings file (`CSCodePage`) and corvane-titles (`--charset`) take
/// for it, the other names people call it by, and how its bytes become characters.
struct CodePageRow {
  CodePageId id;
  const char* name;     ///< as the settings file writes it, and as messages name it
  const char* aliases;  ///< other names, space-separated, compared as FindCodePage says
  /// ICU's converter; null for a code page whose characters are this program's own table
  /// (Kamenicky, ISO-8859-16, which ICU's data lacks).
  const char* converter;
  bool single_byte;         ///< one byte per character, and every line end a byte of its own
  const char* description;  ///< for the manual and the help: "Windows Cyrillic"
};

/// Every code page, in the order of CodePageId (PlainLetters, no file's encoding, included).
inline constexpr CodePageRow kCodePageRows[] = {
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

/// The row of `id`.
const CodePageRow& CodePageOf(CodePageId id);

/// The code page that `name` names: one of the rows' names or aliases, compared without regard
/// to case, '-', '_' or spaces ("win1251", "Windows-1251", "CP1251" and "1251" are one).
/// "Latin2" stays DOS code page 852, as the settings file has always read it. Nothing for a name
/// no row has, and for PlainLetters.
std::optional<CodePageId> FindCodePage(std::string_view name);

/// The rows' names, for a message that lists them: "Latin2, Win1250, Kamenicky, UTF8, ...".
std::string CodePageNames();

/// Whether a file in `id` is read byte by byte through the DOS program's tables (Latin2,
/// Win1250, Kamenicky) rather than turned into UTF-8 first.
bool ReadThroughByteTable(CodePageId id);

}  // namespace corvane
