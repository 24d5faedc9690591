// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "driver/settings.h"

namespace corvane {

struct SettingRow;

/// What a setting's value is.
enum class SettingKind {
  /// A whole number as the settings file writes one (decimal, or '$' and hexadecimal digits)
  /// that fits 16 bits, within the row's range: a delay, a port, a switch of 0 and 1.
  kNumber,
  /// One of the row's words, in any case.
  kWord,
  /// Any text, as written, case kept.
  kText,
  /// A transmitter of the transmitter table, as its word or its device's path.
  kTransmitter,
};

/// How a row's value reaches the field it sets: its kind, and the kind's reading and writing of
/// that field. The table builds one for each row from the field it names.
struct SettingField {
  SettingKind kind;
  /// Stores `written`, the value as a settings line writes it after its '=' (trimmed, case
  /// kept), in the field. Returns why it is none of the row's values, which changes nothing;
  /// empty when it is stored.
  std::string (*read)(const SettingRow& row, const std::string& written, Settings& settings);
  /// The field's value as a settings line writes it: "888", "Win1250", "/dev/lirc1".
  std::string (*write)(const SettingRow& row, const Settings& settings);
};

/// A word that a word setting takes, and the value it stands for. The first word of a value is
/// its name, which the setting is shown with and messages list; a later word of the same value
/// is another spelling of it ("UTF-8").
struct SettingWord {
  std::string_view word;
  int value;
};

/// A value that the page offers for a setting, and the words it shows for it.
struct PageChoice {
  std::string_view value;  ///< as a settings line writes it: "1"
  std::string_view words;  ///< "keyboard codes, one per character"
};

/// How corvane-web's page shows a setting it may change.
struct SettingOnPage {
  /// What the page calls it ("Entry method"); empty for a setting the page neither shows nor
  /// changes.
  std::string_view label;
  /// The box it stands in with the settings of the same group around it, by the box's title
  /// ("Waits in milliseconds"); empty for none.
  std::string_view group = "";
  /// The values it offers, in this order. Without them a transmitter offers those the server
  /// offers, and any other setting takes what is typed.
  std::span<const PageChoice> choices = {};
};

/// One setting of the settings file: everything the reader, the report (--print-settings) and
/// the page's editor know of it, so that a new setting is a row and its field in the settings.
/// Its default is its field's in `Settings`, which the table does not repeat.
struct SettingRow {
  /// The key as the settings file writes it ("CommandDelay"); a line may write it in any case.
  std::string_view key;
  SettingField field;
  /// The range of a number.
  uint16_t low = 0;
  uint16_t high = 65535;
  /// The words of a word setting.
  std::span<const SettingWord> words = {};
  /// A rule of the setting beyond its kind's: why the value just stored in `trial` is refused,
  /// empty when it is kept; nullptr for none.
  std::string (*refuse)(const Settings& trial) = nullptr;
  /// Shown only as "********" when it is set, never in the clear: a password.
  bool secret = false;
  /// What the report adds to "default" for the default value, in brackets.
  std::string_view default_note = "";
  /// What the value names, which the report adds in brackets at the end of its line ("the sound
  /// card hw:1"); nullptr, or the empty text, for nothing.
  std::string (*names)(const Settings& settings) = nullptr;
  SettingOnPage page = {.label = ""};
};

/// Every setting, in the order the report lists them.
std::span<const SettingRow> SettingRows();

/// The row of `key`, in any case; nullptr when no setting has that key.
const SettingRow* FindSetting(std::string_view key);

/// Reads `written` (a value as a settings line writes it after its '=', trimmed, case kept) into
/// the row's field of `settings`: why it is none of the setting's values, which changes nothing;
/// empty when it is stored.
std::string ReadSetting(const SettingRow& row, const std::string& written, Settings& settings);

/// The value as a settings line writes it, in the clear also when it is a secret.
std::string SettingText(const SettingRow& row, const Settings& settings);

/// The value as it is shown to a user: its text, a secret that is set as "********".
std::string ShownSetting(const SettingRow& row, const Settings& settings);

/// Whether the page shows and may change the setting.
constexpr bool OnPage(const SettingRow& row) {
  return !row.page.label.empty();
}

}  // namespace corvane
