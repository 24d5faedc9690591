// SPDX-License-Identifier: MIT
#include "web/deck_view.h"

#include <signal.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <regex>
#include <set>
#include <sstream>

#include "app/deck_charset.h"
#include "app/title_cells.h"
#include "charset/code_page_chars.h"
#include "charset/utf8_text.h"
#include "driver/title_line.h"
#include "platform/text_file.h"
#include "titles/source_file.h"
#include "titles/titles_writer.h"

namespace corvane::web {
namespace {

using nlohmann::json;

/// The number at the start of `text`, and the text after it; nullopt when it starts with none.
std::optional<int> LeadingNumber(std::string_view& text) {
  // On failure, overflow included, `text` stays as it was, so a caller can try something else.
  // From "12: rest" it takes 12 and leaves ": rest"; a minus sign is accepted, a plus sign or
  // leading space is not.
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
  // Works on a copy, so `text` changes only when the whole prefix is there. In "12.5 ms: no track
  // 40" the numbers read are 12 and 5, " ms: " is 5 characters long, and "no track 40" is left.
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

// Track 0 stands for the disc. No value means that the run stored no title, which Row passes on as
// null, distinct from an empty title.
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
    // No stop at the first match: two rows may carry the same track number, and then both get the
    // warning.
    if (disc.tracks[i].track == place.number) rows.push_back(static_cast<int>(i));
  }
  return rows;
}

/// `text` with each run of \xNN escapes that spells well-formed UTF-8 made those characters again.
std::string Unescaped(std::string_view text) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    std::string bytes;
    size_t end = at;
    // Gathers the whole run of escapes from `at`, since one character may need several: "\xC3\x9F"
    // is 8 characters of text but 2 bytes. An escape takes 4 characters, hence `end + 4`.
    while (end + 4 <= text.size() && text[end] == '\\' && text[end + 1] == 'x' &&
           std::isxdigit(static_cast<unsigned char>(text[end + 2])) &&
           std::isxdigit(static_cast<unsigned char>(text[end + 3]))) {
      bytes += static_cast<char>(std::stoi(std::string(text.substr(end + 2, 2)), nullptr, 16));
      end += 4;
    }
    // The run is turned back as a whole or not at all: one malformed byte, or one ASCII character
    // such as "\x41", keeps it escaped. Stepping by at least 1 keeps a length of 0 from looping
    // forever.
    bool utf8 = !bytes.empty();
    for (std::string_view rest = bytes; utf8 && !rest.empty();) {
      const Utf8Char c = DecodeUtf8(rest);
      utf8 = c.length > 0 && c.code_point >= 0x80;
      rest.remove_prefix(std::max<size_t>(c.length, 1));
    }
    if (utf8) {
      out += bytes;
      at = end;
    } else {
      // Copies one character and tries again from the next, so in "\xFF\xC3\x9F" the first escape
      // stays while the other two still become a character.
      out += text[at++];
    }
  }
  return out;
}

/// The characters of `text` that have no plain form, each once with its name: "™ (trade mark
/// sign)".
std::string Unplain(std::string_view text, const Utf8Translit& translit) {
  std::string named;
  std::set<UChar32> seen;
  while (!text.empty()) {
    const Utf8Char c = DecodeUtf8(text);
    const size_t length = std::max<size_t>(c.length, 1);
    // `second` is true only at a character's first appearance, which keeps repeats out. Bytes that
    // do not decode are passed over one at a time.
    if (c.length > 0 && c.code_point >= 0x80 && seen.insert(c.code_point).second &&
        !translit.PlainForm(c.code_point)) {
      std::string name = CharacterName(c.code_point);
      std::transform(name.begin(), name.end(), name.begin(),
                     [](unsigned char x) { return static_cast<char>(std::tolower(x)); });
      named += (named.empty() ? "" : ", ") + std::string(text.substr(0, length)) +
               (name.empty() ? "" : " (" + name + ")");
    }
    text.remove_prefix(length);
  }
  return named;
}

void Replace(std::string& text, std::string_view what, std::string_view with) {
  const size_t at = text.find(what);
  if (at != std::string::npos) text.replace(at, what.size(), with);
}

}  // namespace

// The order of the steps matters: the time goes first because the place pattern is tied to the
// start of the text, escapes are undone before characters are looked up by name, and the capital
// comes last, when the start is settled. "76809.369 ms: track 2 titled twice" becomes "Track 2
// titled twice".
std::string PageWarning(std::string_view warning, bool at_row, const Utf8Translit* translit) {
  TakeTime(warning);
  std::string text = Unescaped(warning);
  if (at_row) {
    // The row shows where it stands: "track 3, line 4: ", "the disc: ", "line 5: ".
    static const std::regex place("^(the disc|track \\d+)(, line \\d+)?: |^line \\d+: ");
    text = std::regex_replace(text, place, "", std::regex_constants::format_first_only);
  }
  // The page's rows are no lines of a file.
  static const std::regex line_long(
      "the line is \\d+ characters long and only its first 255 count: ");
  text = std::regex_replace(text, line_long, "the title is too long: ");
  static const std::regex renumber("number the line \"(\\d+)\\) [^\"]*\"");
  text = std::regex_replace(text, renumber, "give it track $1");
  if (translit && text.find("no plain form") != std::string::npos) {
    // Only the text from the quoted title on is searched for characters to name; without a quote,
    // all of it is.
    const size_t quote = text.find(" in \"");
    const std::string named =
        Unplain(quote == std::string::npos ? text : text.substr(quote), *translit);
    if (!named.empty()) Replace(text, ": write ", ": " + named + "; write ");
  }
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

// An untimed warning is judged by its start alone, so a track mentioned later in it does not move
// it to that track's row.
WarningPlace PlaceOf(std::string_view warning) {
  const bool timed = TakeTime(warning);
  const WarningPlace start = NamedAtStart(warning);
  if (start.kind != WarningPlace::Kind::kNone || !timed) return start;
  for (size_t at = 0; at < warning.size(); ++at) {
    // A place must begin a word: the "track 3" inside "soundtrack 3" does not count.
    if (at > 0 && std::isalnum(static_cast<unsigned char>(warning[at - 1]))) continue;
    const WarningPlace named = NamedAtStart(warning.substr(at));
    // Past the start only a track or the disc counts, and the first one wins: "no track 40 on the
    // disc" belongs to track 40.
    if (named.kind == WarningPlace::Kind::kTrack) return named;
  }
  return {};
}

Preview PreviewFiles(const RunFiles& files, const RunOptions& options,
                     const std::atomic<bool>* cancelled) {
  return MakePreview(files.Args(), options, [&](Simulation& sim) {
    files.AddTo(sim);
    if (!cancelled) return;
    // The pace callback serves as the regular chance to look at `cancelled`. `ended` is kept in
    // the mutable lambda so that the termination is scripted once, and relaxed order is enough
    // because the flag guards no other data. Only the pointer is captured: the flag must outlive
    // the run.
    sim.SetPace([&sim, cancelled, ended = false](MachineTime) mutable {
      if (ended || !cancelled->load(std::memory_order_relaxed)) return;
      sim.ScriptTermination(sim.now(), SIGTERM);
      ended = true;
    });
  });
}

json DeckViewJson(const Disc& disc, const RunFiles& files, const Preview& preview,
                  const Utf8Translit* translit) {
  json view;
  view["sends"] = preview.Sends();
  view["disc"] = Row(preview, 0);
  view["tracks"] = json::array();
  // One row per entry of disc.tracks, in the same order, because RowsOf returns indexes into that
  // list and they are used on view["tracks"] below.
  for (const TrackRow& row : disc.tracks) view["tracks"].push_back(Row(preview, row.track));
  view["general"] = json::array();
  if (!titles::CleanText(disc.title).empty() && titles::ReadAsNumberedOrComment(disc.title)) {
    view["disc"]["warnings"].push_back(
        "The disc title reads as a numbered track or a comment, so the deck gets no disc title");
  }
  for (const std::string& warning : preview.report.warnings) {
    const std::vector<int> rows = RowsOf(PlaceOf(warning), disc, files.titles);
    for (int row : rows) {
      (row < 0 ? view["disc"] : view["tracks"][static_cast<size_t>(row)])["warnings"].push_back(
          PageWarning(warning, true, translit));
    }
    // Also takes warnings that name a track or line the table does not have, which would otherwise
    // be lost. The place stays in the text, as no row shows it.
    if (rows.empty()) view["general"].push_back(PageWarning(warning, false, translit));
  }
  view["cells"] = preview.report.title_cells;
  view["cells_of"] = kDiscTitleCells;
  // A deck that keeps a number of characters for a disc: what the titles take of them.
  if (const DeckProfile& deck = preview.run.deck; deck.DiscLength > 0) {
    const bool keyboard_codes = deck.TypesByKeyboard(preview.run.settings.UseKeybRemoteCodes);
    size_t memory = 0;
    for (const auto& [item, title] : preview.run.typed_titles) {
      // Counts the title as TitleOnDeck returns it, not as typed. "Disc", "One" and "Three" make 4
      // + 3 + 5 = 12.
      memory += TitleOnDeck(title, keyboard_codes, deck).size();
    }
    view["memory"] = memory;
    view["memory_of"] = deck.DiscLength;
  }
  view["seconds"] = static_cast<double>(preview.report.time) / kUnitsPerSecond;
  view["time"] = FormatDuration(preview.report.time);
  view["presses"] = preview.report.presses;
  // A missing settings file is no fault: the settings panel says where one would be saved.
  std::string error;
  std::istringstream lines(preview.err);
  for (std::string line; std::getline(lines, line);) {
    if (!IsNoSettingsFileNote(line)) error += line + "\n";
  }
  if (!error.empty()) view["error"] = error;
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
  // line_rows goes in step with the lines of the text: exactly one line must be read per turn,
  // even one that does not parse, or every later title would land on the wrong row.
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
    // Keyed by the track the line was read as, not by its row, so a disc title read as track 3
    // counts for track 3. A later line for the same track replaces the earlier, and the track
    // counts once.
    if (title.Track != 0) stored[title.Track] = deck;
  }
  view["cells"] = DiscCells(disc_title, stored);
  view["cells_of"] = kDiscTitleCells;
  return view;
}

bool IsNoSettingsFileNote(std::string_view line) {
  // Must stay in step with the program's wording, or the note turns up under "error" on the page.
  return line.starts_with("corvane: no settings file: ");
}

std::string JsonText(const json& json) {
  // -1 puts everything on one line, and line breaks within strings are escaped, so the result has
  // none. The default error handler would throw at a byte that is not UTF-8, and the page would
  // get no view at all.
  return json.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace corvane::web
