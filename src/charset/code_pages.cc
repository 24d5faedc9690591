// SPDX-License-Identifier: MIT
#include "charset/code_pages.h"

#include <array>
#include <cctype>

namespace corvane {

namespace {

// Answers questions about code pages from one constant table. The compile-time checks tie each
// row's index to its CodePageId, so a lookup by id is plain indexing, with a fallback for ids past
// the end. A lookup by name walks the rows in order and returns the first match.
constexpr const auto& kRows = kCodePageRows;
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
    // Bytes of multi-byte UTF-8 characters bypass tolower, whose result for them would depend on
    // the C locale.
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
    // The last alias has no space after it; npos + 1 would wrap to 0, remove nothing and loop
    // forever.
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
  // "CP-1251" folds to "cp1251", which misses the name "Win1251" but equals the folded alias
  // "CP1251".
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
