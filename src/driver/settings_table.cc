// SPDX-License-Identifier: MIT
#include "driver/settings_table.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "charset/code_pages.h"
#include "platform/conversions.h"
#include "platform/pc.h"
#include "remote/transmitter.h"
#include "transmit/network_address.h"
#include "transmit/transmitters.h"

namespace corvane {

namespace {

/// The type of the field that the member pointer `field` names in the settings.
template <auto field>
using FieldOf = std::remove_cvref_t<decltype(std::declval<Settings&>().*field)>;

/// Why the value of a number setting is none; `written` as the line writes it.
std::string NoNumber(const std::string& written, const NumberResult& number) {
  if (written.empty()) return "no value after the \"=\"";
  if (!number.error) return "the value " + written + " is out of range: 0 to 65535";
  return "the value \"" + written + "\" is not a number";
}

/// "0 or 1", "1 to 100".
std::string RangeText(const SettingRow& row) {
  const std::string low = NumberToText(row.low), high = NumberToText(row.high);
  return low + (row.high == row.low + 1 ? " or " : " to ") + high;
}

/// The number `written` gives, within 16 bits and the row's range; or why it gives none.
std::string NumberOf(const SettingRow& row, const std::string& written, uint16_t& number) {
  const NumberResult result = TextToNumber(written);
  if (result.error || result.value < 0 || result.value > 65535) return NoNumber(written, result);
  if (result.value < row.low || result.value > row.high) {
    return std::string(row.key) + " is " + RangeText(row) + ", not " + NumberToText(result.value);
  }
  number = static_cast<uint16_t>(result.value);
  return {};
}

/// The name of every value of a word setting: "Latin2, Win1250, Kamenicky or UTF8".
std::string WordNames(const SettingRow& row) {
  std::vector<std::string_view> names;
  for (auto word = row.words.begin(); word != row.words.end(); ++word) {
    const auto same = [&](const SettingWord& other) { return other.value == word->value; };
    if (std::none_of(row.words.begin(), word, same)) names.push_back(word->word);
  }
  return ListedWithOr(names);
}

/// The value of the word `written` is, in any case; or why it is none.
std::string WordOf(const SettingRow& row, const std::string& written, int& value) {
  const std::string upper = UpCase(written);
  for (const SettingWord& word : row.words) {
    if (UpCase(word.word) == upper) {
      value = word.value;
      return {};
    }
  }
  return std::string(row.key) + " is " + WordNames(row) + ", not \"" + written + "\"";
}

/// The name of `value` among the row's words; its number when it has none.
std::string WordName(const SettingRow& row, int value) {
  for (const SettingWord& word : row.words) {
    if (word.value == value) return std::string(word.word);
  }
  return NumberToText(value);
}

template <auto field>
constexpr SettingField NumberField{
    SettingKind::kNumber,
    [](const SettingRow& row, const std::string& written, Settings& settings) {
      static_assert(std::is_integral_v<FieldOf<field>> && sizeof(FieldOf<field>) <= 2);
      uint16_t number = 0;
      std::string why = NumberOf(row, written, number);
      if (why.empty()) settings.*field = static_cast<FieldOf<field>>(number);
      return why;
    },
    [](const SettingRow&, const Settings& settings) {
      return NumberToText(static_cast<int64_t>(settings.*field));
    }};

template <auto field>
constexpr SettingField WordField{
    SettingKind::kWord,
    [](const SettingRow& row, const std::string& written, Settings& settings) {
      int value = 0;
      std::string why = WordOf(row, written, value);
      if (why.empty()) settings.*field = static_cast<FieldOf<field>>(value);
      return why;
    },
    [](const SettingRow& row, const Settings& settings) {
      return WordName(row, static_cast<int>(settings.*field));
    }};

template <auto field>
constexpr SettingField TextField{
    SettingKind::kText,
    [](const SettingRow&, const std::string& written, Settings& settings) {
      settings.*field = written;
      return std::string();
    },
    [](const SettingRow&, const Settings& settings) { return std::string(settings.*field); }};

/// A transmitter of the table, its word in any case, or a path as written: read here, once, into
/// the choice the run takes; written as ParseTransmitter keeps its text.
template <auto field>
constexpr SettingField TransmitterField{
    SettingKind::kTransmitter,
    [](const SettingRow& row, const std::string& written, Settings& settings) {
      std::optional<TransmitterChoice> choice = ParseTransmitter(written);
      if (!choice) {
        return std::string(row.key) + " is " + TransmitterChoices() + ", not \"" + written + "\"";
      }
      settings.*field = std::move(*choice);
      return std::string();
    },
    [](const SettingRow&, const Settings& settings) { return (settings.*field).text; }};

/// The PC's own ports: no parallel port sits there, and the codes would reprogram the timer.
std::string NoSystemPort(const Settings& trial) {
  if (!Pc::IsSystemPort(trial.PortLPT)) return {};
  char hex[8];
  std::snprintf(hex, sizeof hex, "$%X", trial.PortLPT);
  return std::string("PortLPT ") + hex +
         " is a port of the PC's own timer or interrupt controller, where no parallel port sits";
}

std::string NoAddress(const Settings& trial) {
  if (ParseNetworkAddress(trial.BroadlinkDiscovery, 80)) return {};
  return "BroadlinkDiscovery is a host or an address, and perhaps :PORT, not \"" +
         trial.BroadlinkDiscovery + "\"";
}

std::string NoUser(const Settings& trial) {
  return trial.TasmotaUser.empty() ? "no value after the \"=\"" : "";
}

std::string DeviceOf(const Settings& settings) {
  return TransmitterDescription(settings);
}

/// The code pages by their names in the code page table, which the messages and the page list.
constexpr auto kCodePages = [] {
  std::array<SettingWord, kCodePageCount - 1> words{};
  size_t n = 0;
  for (const CodePageRow& row : kCodePageRows) {
    if (row.id != PlainLetters) words[n++] = {row.name, row.id};
  }
  return words;
}();

/// A code page by any of the names the code page table knows it by ("Win1251", "cp1251",
/// "Windows-1251"; "Latin2" is DOS code page 852, as it has always been).
template <auto field>
constexpr SettingField CodePageField{
    SettingKind::kWord,
    [](const SettingRow& row, const std::string& written, Settings& settings) {
      const std::optional<CodePageId> id = FindCodePage(written);
      if (!id) return std::string(row.key) + " is " + WordNames(row) + ", not \"" + written + "\"";
      settings.*field = *id;
      return std::string();
    },
    [](const SettingRow&, const Settings& settings) {
      return std::string(CodePageName(static_cast<CodePageId>(settings.*field)));
    }};

constexpr PageChoice kEntryMethods[] = {{"1", "keyboard codes, one per character"},
                                        {"0", "the deck's character keys"}};

constexpr std::string_view kWaits = "Waits in milliseconds";

constexpr SettingWord kTimings[] = {{"dos", TimingDos}, {"deck", TimingDeck}};

constexpr PageChoice kTimingChoices[] = {
    {"dos", "as the DOS program: three frames a code and the waits below"},
    {"deck", "as fast as the deck's profile allows"}};

constexpr SettingRow kRows[] = {
    {.key = "CSCodePage",
     .field = CodePageField<&Settings::CSCodePage>,
     .words = kCodePages,
     .default_note = "the titles file's encoding is found from its bytes"},
    {.key = "PortLPT", .field = NumberField<&Settings::PortLPT>, .refuse = NoSystemPort},
    {.key = "Transmitter",
     .field = TransmitterField<&Settings::Transmitter>,
     .names = DeviceOf,
     .page = {.label = "Transmitter"}},
    {.key = "IrCarrier", .field = NumberField<&Settings::IrCarrier>},
    {.key = "BroadlinkDiscovery",
     .field = TextField<&Settings::BroadlinkDiscovery>,
     .refuse = NoAddress},
    {.key = "TasmotaUser", .field = TextField<&Settings::TasmotaUser>, .refuse = NoUser},
    {.key = "TasmotaPassword", .field = TextField<&Settings::TasmotaPassword>, .secret = true},
    {.key = "MqttUser", .field = TextField<&Settings::MqttUser>},
    {.key = "MqttPassword", .field = TextField<&Settings::MqttPassword>, .secret = true},
    {.key = "MqttTls", .field = NumberField<&Settings::MqttTls>, .high = 1},
    {.key = "UseKeybRemoteCodes",
     .field = NumberField<&Settings::UseKeybRemoteCodes>,
     .high = 1,
     .page = {.label = "Entry method", .choices = kEntryMethods}},
    {.key = "CommandDelay",
     .field = NumberField<&Settings::CommandDelay>,
     .page = {.label = "before every code", .group = kWaits}},
    {.key = "StopDelay",
     .field = NumberField<&Settings::StopDelay>,
     .page = {.label = "after each stop", .group = kWaits}},
    {.key = "SelectTrackDelay",
     .field = NumberField<&Settings::SelectTrackDelay>,
     .page = {.label = "after the track keys", .group = kWaits}},
    {.key = "SetNameModeDelay",
     .field = NumberField<&Settings::SetNameModeDelay>,
     .page = {.label = "after opening the name entry", .group = kWaits}},
    {.key = "ReSetNameModeDelay",
     .field = NumberField<&Settings::ReSetNameModeDelay>,
     .page = {.label = "after closing it", .group = kWaits}},
    {.key = "ChangeTitleModeDelay",
     .field = NumberField<&Settings::ChangeTitleModeDelay>,
     .page = {.label = "after a character-mode switch", .group = kWaits}},
    {.key = "Deck",
     .field = TextField<&Settings::Deck>,
     .default_note = "the deck the DOS program was written for",
     .page = {.label = "Deck profile"}},
    {.key = "Timing",
     .field = WordField<&Settings::Timing>,
     .words = kTimings,
     .page = {.label = "Timing", .choices = kTimingChoices}},
};

constexpr char Folded(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

constexpr bool SameKey(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return Folded(x) == Folded(y); });
}

/// No two rows share a key in any case, each word setting has its words, and a secret is a text
/// that stays off the page, which is sent every value it shows.
constexpr bool RowsAreSound() {
  for (auto row = std::begin(kRows); row != std::end(kRows); ++row) {
    for (auto other = std::begin(kRows); other != row; ++other) {
      if (SameKey(row->key, other->key)) return false;
    }
    if ((row->field.kind == SettingKind::kWord) == row->words.empty()) return false;
    if (row->secret && (row->field.kind != SettingKind::kText || OnPage(*row))) return false;
    if (row->low > row->high) return false;
  }
  return true;
}
static_assert(RowsAreSound(), "the settings table's rows have keys of their own and fit kinds");

}  // namespace

std::span<const SettingRow> SettingRows() {
  return kRows;
}

const SettingRow* FindSetting(std::string_view key) {
  for (const SettingRow& row : kRows) {
    if (SameKey(row.key, key)) return &row;
  }
  return nullptr;
}

std::string ReadSetting(const SettingRow& row, const std::string& written, Settings& settings) {
  Settings trial = settings;
  std::string why = row.field.read(row, written, trial);
  if (why.empty() && row.refuse) why = row.refuse(trial);
  if (why.empty()) settings = std::move(trial);
  return why;
}

std::string SettingText(const SettingRow& row, const Settings& settings) {
  return row.field.write(row, settings);
}

std::string ShownSetting(const SettingRow& row, const Settings& settings) {
  std::string text = SettingText(row, settings);
  // A secret is the user's: whether there is one, never what it is.
  if (row.secret && !text.empty()) return "********";
  return text;
}

}  // namespace corvane
