// SPDX-License-Identifier: MIT
#include "transmit/transmitters.h"

#include <algorithm>
#include <vector>

#include "transmit/network_address.h"

namespace corvane {

namespace {

/// Whether `a` and `b` are the same word in any case of the letters 'a' to 'z'.
bool SameWord(std::string_view a, std::string_view b) {
  const auto upper = [](char c) {
    // Done by hand rather than with toupper, so the locale has no say in which words match.
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  };
  return std::ranges::equal(a, b, [&](char x, char y) { return upper(x) == upper(y); });
}

/// `text` as `row`'s word, alone or with its argument; nullopt when it is not, or when the row
/// does not take what follows the word.
std::optional<TransmitterChoice> ByWord(const TransmitterRow& row, std::string_view text) {
  // The first colon ends the word and later ones belong to the device: "audio:hw:1" gives "hw:1".
  // Without a colon, substr up to npos takes the whole text.
  const size_t colon = text.find(':');
  if (!SameWord(text.substr(0, colon), row.word)) return std::nullopt;
  if (colon == std::string_view::npos) {
    if (row.argument == TransmitterArgument::kRequired) return std::nullopt;
    return TransmitterChoiceOf(row);
  }
  const std::string_view device = text.substr(colon + 1);
  if (row.argument == TransmitterArgument::kNone || device.empty()) return std::nullopt;
  // A port other than 0 marks a row on the network, and is also the port for an address that names
  // none. Here the address is only checked; the choice keeps it as written.
  if (row.network_port != 0 && !ParseNetworkAddress(device, row.network_port)) return std::nullopt;
  return TransmitterChoice{&row, std::string(device),
                           std::string(row.word) + ":" + std::string(device)};
}

/// "a, b or c".
std::string Listed(const std::vector<std::string_view>& items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    // " or " goes before the last item only, so two items read "a or b" and a single one stands
    // alone.
    if (i > 0) text += i + 1 == items.size() ? " or " : ", ";
    text += items[i];
  }
  return text;
}

}  // namespace

std::optional<TransmitterChoice> ParseTransmitter(std::string_view text,
                                                  std::span<const TransmitterRow> rows) {
  // Every word is tried before any path, so a device that itself holds a '/' stays with its word.
  // "lirc:/dev/lirc1" fails here, as that row takes no argument, and then counts as a path as a
  // whole.
  for (const TransmitterRow& row : rows) {
    if (std::optional<TransmitterChoice> choice = ByWord(row, text)) return choice;
  }
  if (text.find('/') == std::string_view::npos) return std::nullopt;
  for (const TransmitterRow& row : rows) {
    if (!row.path_help.empty())
      return TransmitterChoice{&row, std::string(text), std::string(text)};
  }
  return std::nullopt;
}

std::string TransmitterMistake(std::string_view text, std::span<const TransmitterRow> rows) {
  const size_t colon = text.find(':');
  // Expects a text that ParseTransmitter has already refused: the address is not parsed again,
  // only the word is matched to pick the message. "tasmota:" therefore reports an empty address.
  for (const TransmitterRow& row : rows) {
    if (row.network_port == 0 || colon == std::string_view::npos ||
        !SameWord(text.substr(0, colon), row.word)) {
      continue;
    }
    std::string mistake = "\"";
    mistake.append(text.substr(colon + 1));
    return mistake.append("\" is no network address (HOST or HOST:PORT, the port from 1 to 65535)");
  }
  return "not " + TransmitterChoices(rows);
}

TransmitterChoice TransmitterChoiceOf(const TransmitterRow& row) {
  return {&row, std::string(row.default_device), std::string(row.word)};
}

std::string TransmitterChoices(std::span<const TransmitterRow> rows) {
  std::vector<std::string_view> items;
  for (const TransmitterRow& row : rows) items.push_back(row.help);
  // A second pass, so that the path stands after the help of every row, wherever its own row is in
  // the table.
  for (const TransmitterRow& row : rows) {
    if (!row.path_help.empty()) items.push_back(row.path_help);
  }
  return Listed(items);
}

std::string TransmitterWords(std::span<const TransmitterRow> rows) {
  std::string text;
  for (const TransmitterRow& row : rows) text += (text.empty() ? "" : ", ") + std::string(row.word);
  return text;
}

std::string TransmitterName(const TransmitterChoice& choice) {
  // Both conditions are needed: the parallel port has no device either, but no noun_alone, and
  // falls through to its plain noun.
  if (choice.device.empty() && !choice.row->noun_alone.empty()) {
    return std::string(choice.row->noun_alone);
  }
  std::string name(choice.row->noun);
  if (!choice.device.empty()) name += " " + choice.device;
  return name;
}

std::optional<std::string> CarrierRefusal(const TransmitterRequest& request) {
  // The choice must have its row set; the pointer is followed without a check.
  const TransmitterRow& row = *request.choice.row;
  if (!row.carrier_problem) return std::nullopt;
  const std::optional<std::string> problem = row.carrier_problem(request.carrier_hz);
  if (!problem) return std::nullopt;
  return "cannot use " + TransmitterName(request.choice) + ": " + *problem;
}

std::vector<uint32_t> PlayedDurations(const TransmitterRow& row,
                                      std::span<const uint32_t> durations, uint32_t space_after) {
  // `space_after` matters only to a row with a time grid; otherwise the list is copied unchanged
  // and the space is left out of the result.
  if (row.played) return row.played(durations, space_after);
  return {durations.begin(), durations.end()};
}

}  // namespace corvane
