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
