// SPDX-License-Identifier: MIT
#include "driver/deck_profile.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "driver/text_spaces.h"
#include "platform/conversions.h"

namespace corvane {
namespace {

/// A byte value as a profile writes it: hexadecimal, "0x20".
std::string Hex(int b) {
  // The longest result, "0xFF", takes five of the eight bytes with its terminator, as long as `b`
  // is a byte value from 0 to 255, which is all the callers here pass.
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", b);
  return text;
}

/// A byte value, "0x.." in hexadecimal or decimal digits; nullopt for anything else.
std::optional<uint8_t> ParseByte(std::string_view text) {
  const std::string trimmed = TrimSpaces(text);
  if (trimmed.empty()) return std::nullopt;
  int value = 0;
  size_t start = 0;
  int base = 10;
  // More than two characters are needed for the hexadecimal form, so a bare "0x" is read as
  // decimal and refused at its 'x'.
  if (trimmed.size() > 2 && trimmed[0] == '0' && (trimmed[1] == 'x' || trimmed[1] == 'X')) {
    start = 2;
    base = 16;
  }
  for (size_t i = start; i < trimmed.size(); ++i) {
    const char c = trimmed[i];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    // A sign, an inner space, or a letter in a decimal value leaves `digit` at -1, so "-5" and
    // "5A" are both refused.
    if (digit < 0) return std::nullopt;
    value = value * base + digit;
    // Testing after each digit keeps `value` from overflowing however long the text is: "0x100"
    // goes 1, 16, 256 and stops there.
    if (value > 255) return std::nullopt;
  }
  return static_cast<uint8_t>(value);
}

/// The comma-separated items of `value`; none for an empty value.
std::vector<std::string> Items(std::string_view value) {
  std::vector<std::string> items;
  // Without this, an empty value would give one empty item, which the parsers below refuse, and a
  // list could not be set to nothing.
  if (TrimSpaces(value).empty()) return items;
  size_t start = 0;
  while (true) {
    const size_t comma = value.find(',', start);
    // For the last item `comma` is npos, and substr cuts the oversized count at the end of the
    // text. A trailing comma leaves an empty last item, so "32," becomes "32" and "", and the
    // caller refuses the second.
    items.push_back(TrimSpaces(value.substr(start, comma - start)));
    if (comma == std::string_view::npos) return items;
    start = comma + 1;
  }
}

// Builds the whole list in a local set and stores it only when each item has parsed, so `set` is
// unchanged on an error. Returns the reason, or an empty string on success. The list replaces the
// old set and does not add to it; overlapping ranges simply set the same bits again.
std::string ParseRanges(std::string_view value, CharacterSet& set) {
  CharacterSet parsed;
  for (const std::string& item : Items(value)) {
    const size_t dash = item.find('-');
    // Without a dash, `dash` is npos and substr takes the whole item, so a single byte becomes a
    // range from itself to itself.
    const std::optional<uint8_t> from = ParseByte(item.substr(0, dash));
    const std::optional<uint8_t> to =
        dash == std::string::npos ? from : ParseByte(item.substr(dash + 1));
    if (!from || !to || *from > *to) {
      return "\"" + item +
             "\" is no byte value (0x00 to 0xFF, or 0 to 255) nor a range of them (0x20-0x5A)";
    }
    // The counter is an int because a uint8_t would wrap from 255 to 0 and a range ending at 0xFF
    // would never finish.
    for (int b = *from; b <= *to; ++b) parsed.set(static_cast<size_t>(b));
  }
  set = parsed;
  return {};
}

// Works as ParseRanges does, storing nothing until each item is good. Pairs keep their order in
// the text, and a repeated `from` is kept as well. "0x5B:0x28, 93:41" gives (0x5B, 0x28) and
// (0x5D, 0x29).
std::string ParseSubstitutes(std::string_view value,
                             std::vector<std::pair<uint8_t, uint8_t>>& substitutes) {
  std::vector<std::pair<uint8_t, uint8_t>> parsed;
  for (const std::string& item : Items(value)) {
    const size_t colon = item.find(':');
    const std::optional<uint8_t> from =
        colon == std::string::npos ? std::nullopt : ParseByte(item.substr(0, colon));
    const std::optional<uint8_t> to =
        colon == std::string::npos ? std::nullopt : ParseByte(item.substr(colon + 1));
    if (!from || !to) {
      return "\"" + item + "\" is no substitution: from:to, two byte values (0x5B:0x28)";
    }
    parsed.emplace_back(*from, *to);
  }
  substitutes = std::move(parsed);
  return {};
}

/// Why `value` is no whole number from `low` to `high` (empty when it is one, stored in `out`).
template <typename T>
std::string ParseNumber(std::string_view key, std::string_view value, int low, int high, T& out) {
  const NumberResult number = TextToNumber(value);
  if (number.error || number.value < low || number.value > high) {
    return std::string(key) + " is a whole number from " + std::to_string(low) + " to " +
           std::to_string(high) + ", not \"" + std::string(value) + "\"";
  }
  // The range check comes before the cast, so `low` and `high` must fit T; otherwise the stored
  // number would differ from the one that was checked.
  out = static_cast<T>(number.value);
  return {};
}

/// One key of a profile file: its name as written in files, how its value is read (why not,
/// empty when it is stored), and how it is written.
struct Key {
  std::string_view name;
  std::string (*read)(std::string_view key, std::string_view value, DeckProfile& profile);
  std::string (*write)(const DeckProfile& profile);
};

/// The key of a number field from `low` to `high`.
template <auto Field, int Low, int High>
constexpr Key NumberKey(std::string_view name) {
  // Field and limits are template arguments, so the lambdas capture nothing and convert to the
  // plain function pointers that Key holds. A bool field is written as 0 or 1, which its reader
  // takes back.
  return {name,
          [](std::string_view key, std::string_view value, DeckProfile& p) {
            return ParseNumber(key, value, Low, High, p.*Field);
          },
          [](const DeckProfile& p) { return std::to_string(static_cast<int>(p.*Field)); }};
}

// The one table behind both reading and writing: FindKey searches it, and DeckProfileText writes
// its entries in this order. A new DeckProfile field is neither read nor written until it has an
// entry here.
const Key kKeys[] = {
    {"Description",
     [](std::string_view, std::string_view value, DeckProfile& p) -> std::string {
       // Refusing an empty text here lets ParseDeckProfile check only that the key was seen.
       if (value.empty()) return "Description is one line of text, not nothing";
       p.Description = std::string(value);
       return {};
     },
     [](const DeckProfile& p) { return p.Description; }},
    NumberKey<&DeckProfile::Address, 0, 31>("Address"),
    NumberKey<&DeckProfile::KeyboardCodes, 0, 1>("KeyboardCodes"),
    NumberKey<&DeckProfile::CharacterKeys, 0, 1>("CharacterKeys"),
    {"KeyboardCharacters",
     [](std::string_view, std::string_view value, DeckProfile& p) {
       return ParseRanges(value, p.KeyboardCharacters);
     },
     [](const DeckProfile& p) { return CharacterRanges(p.KeyboardCharacters); }},
    {"CharacterKeyCharacters",
     [](std::string_view, std::string_view value, DeckProfile& p) {
       return ParseRanges(value, p.CharacterKeyCharacters);
     },
     [](const DeckProfile& p) { return CharacterRanges(p.CharacterKeyCharacters); }},
    {"Substitutes",
     [](std::string_view, std::string_view value, DeckProfile& p) {
       return ParseSubstitutes(value, p.Substitutes);
     },
     [](const DeckProfile& p) {
       // With no pairs the text stays empty, which Items reads back as an empty list.
       std::string text;
       for (const auto& [from, to] : p.Substitutes) {
         if (!text.empty()) text += ',';
         text += Hex(from);
         text += ':';
         text += Hex(to);
       }
       return text;
     }},
    NumberKey<&DeckProfile::TitleLength, 1, 255>("TitleLength"),
    NumberKey<&DeckProfile::DiscLength, 0, 65535>("DiscLength"),
    NumberKey<&DeckProfile::FramesPerPress, 1, kMaxFramesForPress>("FramesPerPress"),
    // Shorter than the gap between two frames sent back to back, no press would ever be held.
    NumberKey<&DeckProfile::PressGap, kRepeatGapUnits, 1000>("PressGap"),
    NumberKey<&DeckProfile::PressPause, 0, 65535>("PressPause"),
    NumberKey<&DeckProfile::StopWait, 0, 65535>("StopWait"),
    NumberKey<&DeckProfile::TrackWait, 0, 65535>("TrackWait"),
    NumberKey<&DeckProfile::NameOpenWait, 0, 65535>("NameOpenWait"),
    NumberKey<&DeckProfile::NameCloseWait, 0, 65535>("NameCloseWait"),
    NumberKey<&DeckProfile::ModeWait, 0, 65535>("ModeWait"),
    {"HighTracks",
     [](std::string_view, std::string_view value, DeckProfile& p) -> std::string {
       if (UpCase(value) != "TENS") {
         return "HighTracks is tens (the tens key, then the digits), not \"" + std::string(value) +
                "\"";
       }
       p.HighTracks = HighTrackWay::kTens;
       return {};
     },
     [](const DeckProfile&) { return std::string("tens"); }},
};

// Compares both names in upper case, so a key is found however it is capitalized. The pointer
// leads into the static table and stays valid; it is null for an unknown name.
const Key* FindKey(std::string_view name) {
  for (const Key& key : kKeys) {
    if (UpCase(key.name) == UpCase(name)) return &key;
  }
  return nullptr;
}

}  // namespace

// Walks the byte values upwards and writes each unbroken run once, so equal sets give equal text.
// Bits 0x41, 0x61, 0x62 and 0x7E become "0x41,0x61-0x62,0x7E", and an empty set becomes an empty
// string.
std::string CharacterRanges(const CharacterSet& set) {
  std::string text;
  for (int b = 0; b < 256; ++b) {
    if (!set[static_cast<size_t>(b)]) continue;
    int end = b;
    while (end < 255 && set[static_cast<size_t>(end + 1)]) ++end;
    if (!text.empty()) text += ',';
    text += Hex(b);
    if (end > b) {
      text += '-';
      text += Hex(end);
    }
    // Continues behind the run just written; the loop's own increment steps past its last byte.
    b = end;
  }
  return text;
}

std::optional<DeckProfile> ParseDeckProfile(std::string_view text, std::string& error) {
  DeckProfile profile;
  // Holds the names as the table spells them, not as the file does, so "Description" and
  // "description" count as the same key. The views stay valid because the table is static.
  std::set<std::string_view> seen;
  int line_number = 0;
  const auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(line_number) + ": " + why;
    return std::nullopt;
  };
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(start, end - start);
    // After a last line without a newline this lies one past the end of the text, which ends the
    // loop.
    start = end + 1;
    ++line_number;
    // The CR of a CRLF line end goes before the trim, so that spaces in front of it count as
    // trailing ones.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    const std::string line = TrimSpaces(raw);
    // Only a ';' at the front makes a comment; further on it belongs to the value.
    if (line.empty() || line.front() == ';') continue;
    // The first "=" divides the line, so a value may contain more of them.
    const size_t equals = line.find('=');
    if (equals == std::string::npos) return fail("no \"=\" between a key and its value");
    const std::string name = TrimSpaces(std::string_view(line).substr(0, equals));
    const std::string value = TrimSpaces(std::string_view(line).substr(equals + 1));
    const Key* key = FindKey(name);
    if (!key) return fail("a deck profile has no key \"" + name + "\"");
    // Tested before the value is read, so a repeated key is reported as such even when its second
    // value is bad.
    if (!seen.insert(key->name).second) return fail(std::string(key->name) + " is set twice");
    // The reader stores straight into `profile`; on a failure the whole profile is dropped, so no
    // half-read one gets out.
    if (std::string why = key->read(key->name, value, profile); !why.empty()) return fail(why);
  }
  line_number = 0;
  if (!seen.contains("Description")) {
    error = "no Description: a profile says in one line what deck it describes";
    return std::nullopt;
  }
  // Checked only after the last line, since the two keys may come in either order and both default
  // to true: "KeyboardCodes=0" alone is fine.
  if (!profile.KeyboardCodes && !profile.CharacterKeys) {
    error = "KeyboardCodes and CharacterKeys are both 0: a deck types its titles one way at least";
    return std::nullopt;
  }
  return profile;
}

std::string DeckProfileText(const DeckProfile& profile) {
  std::string text = "; a deck profile of corvane(1): one Key=Value a line\n";
  for (const Key& key : kKeys) {
    // Keys at their default value are written too, so the text shows the complete deck.
    text += std::string(key.name) + "=" + key.write(profile) + "\n";
  }
  return text;
}

}  // namespace corvane
