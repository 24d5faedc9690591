// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/preview.h"
#include "charset/utf8_translit.h"
#include "driver/run_options.h"
#include "web/run_files.h"

namespace corvane::web {

/// Where a warning of the preview belongs: at a track's row (0 the disc title's), at the row of
/// a line of the titles file, or nowhere in particular.
struct WarningPlace {
  enum class Kind { kNone, kTrack, kLine };
  Kind kind = Kind::kNone;
  int number = 0;

  friend bool operator==(const WarningPlace&, const WarningPlace&) = default;
};

/// The place a warning's text names at its start ("track 4: ...", "the disc, line 1: ...",
/// "line 3 holds ..."); for the deck's timed ones ("1234.567 ms: ..."), the first track or the
/// disc the text names.
WarningPlace PlaceOf(std::string_view warning);

/// The run of `files` on the simulated PC with the virtual deck, exactly as corvane previews a
/// run; once `cancelled` turns true the run ends at its next chance (its answer is not wanted).
Preview PreviewFiles(const RunFiles& files, const RunOptions& options,
                     const std::atomic<bool>* cancelled = nullptr);

/// What the page shows beside its table: for the disc title and each track row (in the order of
/// `disc`) what the deck will store and what is typed (after the transliteration), the title
/// cells it takes and the warnings at that row; the warnings that belong to no row; the cells
/// of the whole disc, the time and the key presses of the run.
/// With `translit`, a character that has no plain form is named in its warning.
nlohmann::json DeckViewJson(const Disc& disc, const RunFiles& files, const Preview& preview,
                            const Utf8Translit* translit = nullptr);

/// A warning of the preview as the page shows it, to people rather than to a terminal: the
/// characters that the terminal's text writes as \xNN escapes written again, the deck's time
/// and, at a row (`at_row`), the place the row shows taken off, no line of a file the user never
/// saw named, and (with `translit`) each character that has no plain form named.
std::string PageWarning(std::string_view warning, bool at_row, const Utf8Translit* translit);

/// What the deck will show of each row, at once, from the lines of the titles file alone: each
/// read, spaced, trimmed and parsed as the program does, its title transliterated with
/// `translit` and then put through the deck's characters (keyboard codes or the deck's own keys).
/// It follows typing on any machine, where the whole preview, which runs the program on the virtual
/// deck, takes longer; it knows nothing of what a whole run does (codes that merge, a track titled
/// twice) and has no warnings: the whole preview comes after it. The JSON of DeckViewJson, with
/// "quick" set and only the deck, the typed text and the cells of each row, and the disc's cells.
nlohmann::json QuickViewJson(const Disc& disc, const TitlesFile& file, bool keyboard_codes,
                             const Utf8Translit& translit);

/// Whether `line` of the program's standard error is its note that it found no settings file:
/// no fault on the page, whose settings panel says where one would be saved.
bool IsNoSettingsFileNote(std::string_view line);

/// A JSON text for the page, with any byte that is no UTF-8 replaced.
std::string JsonText(const nlohmann::json& json);

}  // namespace corvane::web
