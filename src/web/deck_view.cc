// SPDX-License-Identifier: MIT
#include "web/deck_view.h"

#include <signal.h>

#include <cctype>
#include <charconv>

#include "app/deck_charset.h"
#include "app/title_cells.h"
#include "driver/title_line.h"
#include "platform/text_file.h"
#include "titles/source_file.h"
#include "titles/titles_writer.h"

namespace corvane::web {
namespace {

using nlohmann::json;

/// The number at the start of `text`, and the text after it; nullopt when it starts with none.
std::optional<int> LeadingNumber(std::string_view& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc()) return std::nullopt;
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  return value;
}

/// The place `text` names at its start: "the disc", "track N" or "line N".
WarningPlace NamedAtStart(std::string_view text) {
  if (text.starts_with("the disc")) return {WarningPlace::Kind::kTrack, 0};
  for (const auto& [word, kind] :
       {std::pair{std::string_view("track "), WarningPlace::Kind::kTrack},
        std::pair{std::string_view("line "), WarningPlace::Kind::kLine}}) {
    if (!text.starts_with(word)) continue;
    std::string_view rest = text.substr(word.size());
    if (const std::optional<int> number = LeadingNumber(rest)) return {kind, *number};
  }
  return {};
}

/// "1234.567 ms: ", the start of a timed warning, taken off `text`; false when it has none.
bool TakeTime(std::string_view& text) {
  std::string_view rest = text;
  if (!LeadingNumber(rest)) return false;
  if (rest.starts_with('.')) {
    rest.remove_prefix(1);
    if (!LeadingNumber(rest)) return false;
  }
  if (!rest.starts_with(" ms: ")) return false;
  text = rest.substr(5);
  return true;
}

std::optional<std::string> Stored(const Preview& preview, int track) {
  if (track == 0) return preview.run.disc_title;
  const auto it = preview.run.track_titles.find(track);
  if (it == preview.run.track_titles.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> Typed(const Preview& preview, int track) {
  const auto it = preview.run.typed_titles.find(track);
  if (it == preview.run.typed_titles.end()) return std::nullopt;
  return it->second;
}

json Row(const Preview& preview, int track) {
  const std::optional<std::string> deck = Stored(preview, track);
  const std::optional<std::string> typed = Typed(preview, track);
  return {{"deck", deck ? json(*deck) : json(nullptr)},
          {"typed", typed ? json(*typed) : json(nullptr)},
          {"cells", deck ? TitleCells(*deck) : 0},
          {"warnings", json::array()}};
}

/// The rows a place names: -1 for the disc title, else the index of a track row.
std::vector<int> RowsOf(const WarningPlace& place, const Disc& disc, const TitlesFile& file) {
  if (place.kind == WarningPlace::Kind::kLine) {
    const auto line = static_cast<size_t>(place.number);
    if (line < 1 || line > file.line_rows.size()) return {};
    return {file.line_rows[line - 1]};
  }
  if (place.kind != WarningPlace::Kind::kTrack) return {};
  if (place.number == 0) return {-1};
  std::vector<int> rows;
  for (size_t i = 0; i < disc.tracks.size(); ++i) {
    if (disc.tracks[i].track == place.number) rows.push_back(static_cast<int>(i));
  }
  return rows;
}

}  // namespace

WarningPlace PlaceOf(std::string_view warning) {
  const bool timed = TakeTime(warning);
  const WarningPlace start = NamedAtStart(warning);
  if (start.kind != WarningPlace::Kind::kNone || !timed) return start;
  for (size_t at = 0; at < warning.size(); ++at) {
    if (at > 0 && std::isalnum(static_cast<unsigned char>(warning[at - 1]))) continue;
    const WarningPlace named = NamedAtStart(warning.substr(at));
    if (named.kind == WarningPlace::Kind::kTrack) return named;
  }
  return {};
}

Preview PreviewFiles(const RunFiles& files, const RunOptions& options,
                     const std::atomic<bool>* cancelled) {
  return MakePreview(files.Args(), options, [&](Simulation& sim) {
    files.AddTo(sim);
    if (!cancelled) return;
    sim.SetPace([&sim, cancelled, ended = false](MachineTime) mutable {
      if (ended || !cancelled->load(std::memory_order_relaxed)) return;
      sim.ScriptTermination(sim.now(), SIGTERM);
      ended = true;
    });
  });
}

json DeckViewJson(const Disc& disc, const RunFiles& files, const Preview& preview) {
  json view;
  view["sends"] = preview.Sends();
  view["disc"] = Row(preview, 0);
  view["tracks"] = json::array();
  for (const TrackRow& row : disc.tracks) view["tracks"].push_back(Row(preview, row.track));
  view["general"] = json::array();
  if (!titles::CleanText(disc.title).empty() && titles::ReadAsNumberedOrComment(disc.title)) {
    view["disc"]["warnings"].push_back(
        "the disc title reads as a numbered track or a comment, so the deck gets no disc title");
  }
  for (const std::string& warning : preview.report.warnings) {
    const std::vector<int> rows = RowsOf(PlaceOf(warning), disc, files.titles);
    for (int row : rows) {
      (row < 0 ? view["disc"] : view["tracks"][static_cast<size_t>(row)])["warnings"].push_back(
          warning);
    }
    if (rows.empty()) view["general"].push_back(warning);
  }
  view["cells"] = preview.report.title_cells;
  view["cells_of"] = kDiscTitleCells;
  // A deck that keeps a number of characters for a disc: what the titles take of them.
  if (const DeckProfile& deck = preview.run.deck; deck.DiscLength > 0) {
    const bool keyboard_codes = deck.TypesByKeyboard(preview.run.settings.UseKeybRemoteCodes);
    size_t memory = 0;
    for (const auto& [item, title] : preview.run.typed_titles) {
      memory += TitleOnDeck(title, keyboard_codes, deck).size();
    }
    view["memory"] = memory;
    view["memory_of"] = deck.DiscLength;
  }
  view["seconds"] = static_cast<double>(preview.report.time) / kUnitsPerSecond;
  view["time"] = FormatDuration(preview.report.time);
  view["presses"] = preview.report.presses;
  if (!preview.err.empty()) view["error"] = preview.err;
  return view;
}

json QuickViewJson(const Disc& disc, const TitlesFile& file, bool keyboard_codes,
                   const Utf8Translit& translit) {
  json view;
  view["quick"] = true;
  const json none = {{"deck", nullptr}, {"typed", nullptr}, {"cells", 0}};
  view["disc"] = none;
  view["tracks"] = json::array();
  for (size_t i = 0; i < disc.tracks.size(); ++i) view["tracks"].push_back(none);
  TextFile lines(MemorySource(file.text));
  lines.SkipUtf8Mark();
  std::optional<std::string> disc_title;
  std::map<int, std::string> stored;
  for (const int row : file.line_rows) {
    // As the program reads a line of a UTF-8 file: parsed as read, then its title made plain.
    TitleLine title;
    if (!ParseTitleLine(LineAsRead(lines.ReadLine()), title, true)) continue;
    title.Title = translit.ToAscii(title.Title);
    const std::string deck = TitleOnDeck(title.Title, keyboard_codes);
    const json shown = {{"deck", deck}, {"typed", title.Title}, {"cells", TitleCells(deck)}};
    // A disc title read as a numbered track titles that track, and the disc gets none.
    if (row < 0 && title.Track == 0) {
      view["disc"] = shown;
      disc_title = deck;
    } else if (row >= 0 && title.Track == disc.tracks[static_cast<size_t>(row)].track) {
      view["tracks"][static_cast<size_t>(row)] = shown;
    }
    if (title.Track != 0) stored[title.Track] = deck;
  }
  view["cells"] = DiscCells(disc_title, stored);
  view["cells_of"] = kDiscTitleCells;
  return view;
}

std::string JsonText(const json& json) {
  return json.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace corvane::web
