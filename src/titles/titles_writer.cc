// SPDX-License-Identifier: MIT
#include "titles/titles_writer.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <map>
#include <vector>

#include "titles/deck_text.h"
#include "titles/disc_fit.h"
#include "titles/source_file.h"
#include "titles/title_format.h"

namespace corvane::titles {
namespace {

/// corvane reads at most this many characters of a line, and the deck takes at most this many
/// characters of a title.
constexpr size_t kLineChars = 255;
constexpr int kHighestTrack = 255;

std::string Where(const Album& album, const std::string& entry) {
  return album.source.empty() ? entry : album.source + ": " + entry;
}

/// The number text's value when it is a number as corvane reads one, or -1.
long NumberValue(const std::string& text) {
  std::string_view digits = text;
  const bool negative = !digits.empty() && digits.front() == '-';
  if (!digits.empty() && (digits.front() == '+' || negative)) digits.remove_prefix(1);
  int base = 10;
  if (!digits.empty() && digits.front() == '$') {
    digits.remove_prefix(1);
    base = 16;
  }
  long value = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return -1;
  return negative ? -value : value;
}

/// The number of UTF-8 characters of `text`, as corvane counts them in a line: a byte that is no
/// continuation byte begins one.
size_t Characters(std::string_view text) {
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

/// The byte position (from 1) of the first `delimiter` when it stands second to fourth
/// character, else 0.
size_t DelimiterAt(const std::string& line, char delimiter) {
  const size_t at = line.find(delimiter);
  if (at == std::string::npos) return 0;
  const size_t before = Characters(std::string_view(line).substr(0, at));
  return before >= 1 && before <= 3 ? at + 1 : 0;
}

/// The track numbers of the disc: the source's, moved so that its lowest becomes --first-track.
/// The sum is taken in 64 bits: a source's number may be as high as an int goes.
std::vector<int> TrackNumbers(const Album& album, const WriteOptions& options) {
  std::vector<int> numbers;
  if (album.tracks.empty()) return numbers;
  int64_t lowest = album.tracks.front().number;
  for (const SourceTrack& track : album.tracks) lowest = std::min<int64_t>(lowest, track.number);
  const int64_t shift = options.first_track ? *options.first_track - lowest : 0;
  std::map<int64_t, const SourceTrack*> seen;
  for (const SourceTrack& track : album.tracks) {
    const int64_t number =
        options.renumber ? options.first_track.value_or(1) + static_cast<int64_t>(numbers.size())
                         : track.number + shift;
    if (number > kHighestTrack) {
      throw SourceError(Where(album, track.entry) + ": track " + std::to_string(number) +
                        " is above the deck's highest, 255");
    }
    if (const auto [at, fresh] = seen.emplace(number, &track); !fresh) {
      throw SourceError(Where(album, track.entry) + ": track " + std::to_string(number) +
                        " is given twice (also at " + at->second->entry + ")");
    }
    numbers.push_back(static_cast<int>(number));
  }
  return numbers;
}

std::string DiscTitleText(const Album& album, const WriteOptions& options) {
  if (options.no_disc_title) return {};
  return CleanText(options.disc_title.value_or(album.title));
}

/// The disc's titles in file order; the disc title first when there is one.
std::vector<DiscTitle> Titles(const Album& album, const WriteOptions& options, Notices& notices) {
  std::vector<DiscTitle> titles;
  const std::string disc = DiscTitleText(album, options);
  if (!disc.empty()) titles.push_back({0, disc, Where(album, "the disc title")});
  const std::vector<int> numbers = TrackNumbers(album, options);
  for (size_t i = 0; i < album.tracks.size(); ++i) {
    const SourceTrack& track = album.tracks[i];
    const std::string where = Where(album, track.entry);
    const std::string title =
        track.title.empty() ? "" : CleanText(FormatTitle(options.format, track, numbers[i], album));
    if (title.empty()) {
      notices.push_back(where + ": no title; track " + std::to_string(numbers[i]) +
                        " stays untitled");
      continue;
    }
    titles.push_back({numbers[i], title, where});
  }
  if (titles.empty())
    throw SourceError((album.source.empty() ? "the files" : album.source) + ": no titles in it");
  return titles;
}

std::string Line(const DiscTitle& title) {
  return title.track == 0 ? title.title : std::to_string(title.track) + ") " + title.title;
}

bool LineFits(const DiscTitle& title, const DeckText& deck) {
  return Characters(Line(title)) <= kLineChars &&
         deck.Length(title.title) <= static_cast<int>(kLineChars);
}

/// How much of a title --fit shortens: a line keeps 255 bytes, and every way of shortening
/// tries the text again after each cut, so a title of a megabyte is first cut to this (at a
/// character) and the work stays linear in the input. Far beyond any title's brackets and words.
constexpr size_t kFitBytes = 4096;

/// `text` cut to at most `bytes` bytes, at the start of a UTF-8 character.
std::string CutAtCharacter(const std::string& text, size_t bytes) {
  if (text.size() <= bytes) return text;
  while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  return text.substr(0, bytes);
}

/// A title as a message quotes it: whole, or its start and its length when it is very long.
std::string QuotedTitle(const std::string& title) {
  // Built by appending: GCC 12 warns falsely of "\"" + std::string at -O3.
  std::string quoted(1, '"');
  if (title.size() <= kFitBytes) return quoted + title + "\"";
  quoted += CutAtCharacter(title, 60);
  return quoted + "...\" (" + std::to_string(title.size()) + " bytes)";
}

/// Every line within what corvane reads of it: shortened with --fit, an error without.
void KeepLinesWhole(std::vector<DiscTitle>& titles, const DeckText& deck, bool fit,
                    Notices& notices) {
  for (DiscTitle& title : titles) {
    if (LineFits(title, deck)) continue;
    if (!fit) {
      throw SourceError(title.where + ": the title is longer than the 255 characters of a " +
                        "titles-file line (" + std::to_string(Characters(Line(title))) +
                        " characters); --fit shortens it");
    }
    const std::string before = title.title;
    title.title = Shorten(
        CutAtCharacter(title.title, kFitBytes),
        [&](const std::string& text) {
          return LineFits({title.track, text, {}}, deck);
        },
        true);
    notices.push_back("--fit: " + title.where + ": " + QuotedTitle(before) + " becomes \"" +
                      title.title + "\"");
  }
}

void FitTitleCells(std::vector<DiscTitle>& titles, const DeckText& deck, bool fit,
                   Notices& notices) {
  const int cells = DiscCells(titles, deck);
  if (cells <= kDiscCells) return;
  if (!fit) {
    notices.push_back("warning: the titles take " + std::to_string(cells) +
                      " of the disc's 255 title cells (7 characters each), so the deck will not " +
                      "store them all; --fit shortens them");
    return;
  }
  std::vector<FitChange> changes;
  if (!FitDisc(titles, deck, changes)) {
    throw SourceError(titles.back().where + ": " + std::to_string(titles.size()) +
                      " titles are more than the disc's 255 title cells hold");
  }
  for (const FitChange& change : changes) {
    notices.push_back("--fit: " + change.where + ": \"" + change.before + "\" becomes \"" +
                      change.after + "\"");
  }
}

}  // namespace

bool ReadAsNumberedOrComment(const std::string& text) {
  const std::string line = CleanText(text);
  if (!line.empty() && line.front() == ';') return true;
  size_t at = DelimiterAt(line, ')');
  if (at == 0) at = DelimiterAt(line, '.');
  if (at == 0) return false;
  const long value = NumberValue(CleanText(line.substr(0, at - 1)));
  return value >= 1 && value <= kHighestTrack;
}

std::string WriteTitlesFile(const Album& album, const WriteOptions& options,
                            const std::string& origin, Notices& notices) {
  const DeckText deck;
  std::vector<DiscTitle> titles = Titles(album, options, notices);
  KeepLinesWhole(titles, deck, options.fit, notices);
  FitTitleCells(titles, deck, options.fit, notices);
  // The disc title as it is written (shortened or not: what corvane will read, which parses a
  // line as written), of at most a line's 255 characters.
  if (titles.front().track == 0 && ReadAsNumberedOrComment(titles.front().title)) {
    throw SourceError(titles.front().where + ": corvane would read \"" + titles.front().title +
                      "\" as a numbered track or a comment; give another with --disc-title, " +
                      "or leave it out with --no-disc-title");
  }
  std::string text = "\xEF\xBB\xBF; " + CleanText(origin) + "\n";
  for (const DiscTitle& title : titles) text += Line(title) + "\n";
  return text;
}

}  // namespace corvane::titles
