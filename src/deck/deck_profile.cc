// SPDX-License-Identifier: MIT
#include "deck/deck_profile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <functional>
#include <vector>

namespace corvane::deck {
namespace {

std::bitset<256> Range(int first, int last) {
  std::bitset<256> set;
  for (int ch = first; ch <= last; ++ch) set.set(static_cast<size_t>(ch));
  return set;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  return text;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return lower;
}

/// `text` trimmed, in single quotes.
std::string Quoted(std::string_view text) {
  std::string quoted(1, '\'');
  quoted.append(Trim(text));
  quoted.push_back('\'');
  return quoted;
}

/// A whole number: an optional sign, then decimal digits, or hexadecimal digits after "0x" or
/// "$".
std::optional<long> Number(std::string_view text) {
  text = Trim(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  } else if (!text.empty() && text[0] == '$') {
    text.remove_prefix(1);
    base = 16;
  }
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || text[0] == '-' || error != std::errc() || end != text.data() + text.size()) {
    return {};
  }
  return negative ? -value : value;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t from = 0;
  for (size_t at; (at = text.find(separator, from)) != std::string_view::npos; from = at + 1) {
    parts.push_back(text.substr(from, at - from));
  }
  parts.push_back(text.substr(from));
  return parts;
}

std::optional<uint8_t> Byte(std::string_view text) {
  const std::optional<long> value = Number(text);
  if (!value || *value < 0 || *value > 255) return {};
  return static_cast<uint8_t>(*value);
}

/// "0x20-0x5A,0x5F": ranges and single byte values.
std::optional<std::bitset<256>> Ranges(std::string_view text, std::string& why) {
  std::bitset<256> set;
  if (Trim(text).empty()) return set;
  for (std::string_view part : Split(text, ',')) {
    const std::vector<std::string_view> ends = Split(part, '-');
    const std::optional<uint8_t> first = Byte(ends[0]);
    const std::optional<uint8_t> last = ends.size() == 2 ? Byte(ends[1]) : first;
    if (ends.size() > 2 || !first || !last || *last < *first) {
      why = Quoted(part) + " is not a byte value or a range of them";
      return {};
    }
    set |= Range(*first, *last);
  }
  return set;
}

/// "0x5B:0x28,0x5D:0x29": what each character becomes.
std::optional<std::vector<std::pair<uint8_t, uint8_t>>> Substitutions(std::string_view text,
                                                                      std::string& why) {
  std::vector<std::pair<uint8_t, uint8_t>> map;
  if (Trim(text).empty()) return map;
  for (std::string_view part : Split(text, ',')) {
    const std::vector<std::string_view> pair = Split(part, ':');
    const std::optional<uint8_t> from = Byte(pair[0]);
    const std::optional<uint8_t> to = pair.size() == 2 ? Byte(pair[1]) : std::nullopt;
    if (!from || !to) {
      why = Quoted(part) + " is not FROM:TO in byte values";
      return {};
    }
    map.emplace_back(*from, *to);
  }
  return map;
}

/// One key: how its value is read into the profile; false with `why` set for a bad value.
struct Key {
  const char* name;
  std::function<bool(DeckProfile&, std::string_view, std::string&)> read;
};

Key Whole(const char* name, int DeckProfile::*field, long low, long high) {
  return {name, [=](DeckProfile& p, std::string_view value, std::string& why) {
            const std::optional<long> number = Number(value);
            if (!number || *number < low || *number > high) {
              why =
                  "not a whole number from " + std::to_string(low) + " to " + std::to_string(high);
              return false;
            }
            p.*field = static_cast<int>(*number);
            return true;
          }};
}

Key Flag(const char* name, bool DeckProfile::*field) {
  return {name, [=](DeckProfile& p, std::string_view value, std::string& why) {
            const std::optional<long> number = Number(value);
            if (!number || (*number != 0 && *number != 1)) {
              why = "not 0 or 1";
              return false;
            }
            p.*field = *number == 1;
            return true;
          }};
}

Key Set(const char* name, std::bitset<256> DeckProfile::*field) {
  return {name, [=](DeckProfile& p, std::string_view value, std::string& why) {
            const std::optional<std::bitset<256>> set = Ranges(value, why);
            if (set) p.*field = *set;
            return set.has_value();
          }};
}

const std::vector<Key>& Keys() {
  static const std::vector<Key> keys = {
      {"Description",
       [](DeckProfile& p, std::string_view value, std::string&) {
         p.description = std::string(value);
         return true;
       }},
      Whole("Address", &DeckProfile::address, 0, 31),
      Flag("KeyboardCodes", &DeckProfile::keyboard_codes),
      Flag("CharacterKeys", &DeckProfile::character_keys),
      Set("KeyboardCharacters", &DeckProfile::keyboard_characters),
      Set("CharacterKeyCharacters", &DeckProfile::character_key_characters),
      {"Substitutes",
       [](DeckProfile& p, std::string_view value, std::string& why) {
         const auto map = Substitutions(value, why);
         if (map) p.substitutes = *map;
         return map.has_value();
       }},
      Whole("TitleLength", &DeckProfile::title_length, 1, 255),
      Whole("DiscLength", &DeckProfile::disc_length, 0, 65535),
      Whole("FramesPerPress", &DeckProfile::frames_per_press, 1, 5),
      Whole("PressGap", &DeckProfile::press_gap_units, 1, 1000),
      Whole("PressPause", &DeckProfile::press_pause_ms, 0, 65535),
      Whole("StopWait", &DeckProfile::stop_wait, 0, 65535),
      Whole("TrackWait", &DeckProfile::track_wait, 0, 65535),
      Whole("NameOpenWait", &DeckProfile::name_open_wait, 0, 65535),
      Whole("NameCloseWait", &DeckProfile::name_close_wait, 0, 65535),
      Whole("ModeWait", &DeckProfile::mode_wait, 0, 65535),
      {"HighTracks",
       [](DeckProfile& p, std::string_view value, std::string& why) {
         if (Lower(value) != "tens") {
           why = "not 'tens'";
           return false;
         }
         p.high_tracks = "tens";
         return true;
       }},
  };
  return keys;
}

/// Reads one setting line into `profile`; the reason when it is wrong.
std::string ReadLine(std::string_view line, DeckProfile& profile) {
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return "not Name=Value";
  const std::string name = Lower(Trim(line.substr(0, equals)));
  const std::string_view value = Trim(line.substr(equals + 1));
  for (const Key& key : Keys()) {
    if (Lower(key.name) != name) continue;
    std::string why;
    if (key.read(profile, value, why)) return "";
    return std::string(key.name) + ": " + why;
  }
  return "unknown key " + Quoted(line.substr(0, equals));
}

}  // namespace

DeckProfile::DeckProfile()
    : keyboard_characters(Range(0x20, 0x5A) | Range(0x5F, 0x7A)),
      character_key_characters(Range(0x20, 0x21) | Range(0x27, 0x29) | Range(0x2D, 0x39) |
                               Range(0x3F, 0x3F) | Range(0x41, 0x5A) | Range(0x61, 0x7A)) {}

std::optional<char> DeckProfile::KeyboardStores(uint8_t ch) const {
  if (keyboard_characters.test(ch)) return static_cast<char>(ch);
  for (const auto& [from, to] : substitutes) {
    if (from == ch && keyboard_characters.test(to)) return static_cast<char>(to);
  }
  if (others_become_space) return ' ';
  return std::nullopt;
}

DeckProfileRead ReadDeckProfile(std::string_view text) {
  DeckProfile profile;
  profile.others_become_space = true;
  int number = 0;
  for (std::string_view line : Split(text, '\n')) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = Trim(line);
    if (line.empty() || line.front() == ';') continue;
    const std::string why = ReadLine(line, profile);
    if (!why.empty()) return {std::nullopt, "line " + std::to_string(number) + ": " + why};
  }
  return {profile, ""};
}

}  // namespace corvane::deck
