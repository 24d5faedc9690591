// SPDX-License-Identifier: MIT
#include "stall_findings.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>

#include "deck/deck_log.h"
#include "deck/deck_model.h"
#include "deck/virtual_deck.h"
#include "platform/machine_time.h"

namespace corvane::stall_check {
namespace {

constexpr uint16_t kPort = 0x378;
/// The start mark's run of samples, as the frame builder writes it.
constexpr int kStartMarkSamples = 4;
/// A mark shorter than a quarter of a unit was put back to rest as it began.
constexpr int64_t kCutMarkNs = 150'000;
constexpr int64_t kRoundingNs = 1000;

/// One play of the recorded line: its writes, and the key its samples say it sent.
struct Play {
  int64_t begin_ns;
  int64_t end_ns;
  std::optional<deck::DeckKey> key;
  int right = 0;
  bool other = false;
};

unsigned ValueOf(std::string_view bits, size_t count) {
  unsigned value = 0;
  for (size_t k = 0; k < count; ++k) value |= (bits[k] == '1' ? 1u : 0u) << k;
  return value;
}

/// The fixed tail behind a keyboard code's eight character bits, as sent.
constexpr std::string_view kKeyboardTail = "101110000110";
constexpr size_t kCommandBits = 7;
constexpr size_t kCommandFrameBits = 12;
constexpr size_t kCharacterBits = 8;
/// From this many bits on, a frame begun tells a keyboard code from a deck key's: the tail's
/// "10" after the character bits, where a deck key's frame has its address's "11" and more.
constexpr size_t kTellingBits = kCharacterBits + 2;

/// The code a play sent, from the bits of the frames its samples hold, whole or cut. Every frame
/// of a play is the same code, so the longest of them says the most; the player cuts a frame at
/// its damage, and a play may hold no whole frame at all (every one cut, for the code to go
/// again whole). A deck key's code is 12 bits; a keyboard code is 20, its first 12 alone read as
/// a 12-bit frame of another address (one cut after its twelfth bit), which the tail's beginning
/// tells apart.
class FrameFinder {
 public:
  /// The player wrote `mark` at `ns`.
  void Sample(bool mark, int64_t ns) {
    if (mark == level_) {
      ++run_;
      return;
    }
    // A mark that the player put back to rest in the tick that wrote it is no bit: the frame
    // was cut there.
    cut_ = level_ && ns - since_ < kCutMarkNs;
    Close();
    level_ = mark;
    since_ = ns;
    run_ = 1;
  }
  std::optional<deck::DeckKey> Key() {
    cut_ = false;
    Close();
    EndFrame();
    const std::string_view bits = longest_;
    if (bits.size() < kTellingBits) return std::nullopt;
    const bool keyboard = kKeyboardTail.starts_with(bits.substr(kCharacterBits));
    if (keyboard) {
      return deck::DeckKey::Keyboard(static_cast<uint8_t>(ValueOf(bits, kCharacterBits)));
    }
    if (bits.size() > kCommandFrameBits) return std::nullopt;
    return deck::DeckKey::Command(static_cast<uint8_t>(ValueOf(bits, kCommandBits)));
  }

 private:
  void Close() {
    if (run_ == 0) return;
    if (cut_) {
      EndFrame();
    } else if (level_) {
      if (run_ == kStartMarkSamples) {
        EndFrame();
        in_frame_ = true;
      } else if (in_frame_ && (run_ == 1 || run_ == 2)) {
        bits_ += run_ == 2 ? '1' : '0';
      } else {
        EndFrame();
      }
    } else if (in_frame_ && run_ != 1) {
      // A longer space ends the frame: after its last bit, or where the player cut it.
      EndFrame();
    }
  }
  void EndFrame() {
    if (bits_.size() > longest_.size()) longest_ = bits_;
    bits_.clear();
    in_frame_ = false;
  }

  bool level_ = false;
  int64_t since_ = 0;
  int run_ = 0;
  bool cut_ = false;
  bool in_frame_ = false;
  std::string bits_;
  std::string longest_;
};

std::vector<Play> SplitPlays(const std::vector<PortWrite>& writes, int64_t gap_ns) {
  std::vector<Play> plays;
  FrameFinder finder;
  for (size_t i = 0; i < writes.size(); ++i) {
    if (i == 0 || writes[i].ns - writes[i - 1].ns > gap_ns) {
      if (!plays.empty()) plays.back().key = finder.Key();
      plays.push_back({writes[i].ns, writes[i].ns, std::nullopt});
      finder = FrameFinder();
    }
    plays.back().end_ns = writes[i].ns;
    finder.Sample(writes[i].value != 0, writes[i].ns);
  }
  if (!plays.empty()) plays.back().key = finder.Key();
  return plays;
}

}  // namespace

std::optional<PortRecord> ReadPortRecord(const std::string& path) {
  std::ifstream in(path);
  PortRecord record;
  std::string word;
  if (!(in >> word >> record.claimed_ns) || word != "claimed") return std::nullopt;
  if (!(in >> word >> record.released_ns) || word != "released") return std::nullopt;
  if (!(in >> word >> record.dropped) || word != "dropped") return std::nullopt;
  int64_t ns;
  std::string value;
  while (in >> ns >> value) {
    record.writes.push_back({ns, static_cast<uint8_t>(std::stoul(value, nullptr, 16))});
  }
  return record;
}

DeckFindings ReadDeck(const PortRecord& record, int64_t play_gap_ns, std::ostream* tell,
                      int frames_per_press) {
  DeckFindings findings;
  if (record.writes.empty()) return findings;
  deck::VirtualDeck deck;
  const int64_t origin = record.writes.front().ns;
  for (const PortWrite& w : record.writes) {
    deck.Write(kPort, w.value, FromNanoseconds(w.ns - origin));
  }
  const MachineTime end = FromNanoseconds(record.writes.back().ns - origin) + kUnitsPerSecond;
  deck.Finish(end);
  // The presses of a deck that needs more frames in a row: the runs of frames that hold them.
  std::vector<deck::KeyPress> presses;
  for (const deck::KeyPress& press : deck.presses()) {
    if (press.frames >= frames_per_press) presses.push_back(press);
  }
  deck::DeckLog log;
  deck::DeckModel titles(log);
  for (const deck::KeyPress& press : presses) titles.OnPress(press);
  titles.Finish(end);
  if (titles.disc_title()) findings.titles[0] = *titles.disc_title();
  for (const auto& [track, title] : titles.track_titles()) findings.titles[track] = title;

  std::vector<Play> plays = SplitPlays(record.writes, play_gap_ns);
  findings.plays = static_cast<int>(plays.size());
  size_t next = 0;
  for (const deck::KeyPress& press : presses) {
    // The deck's time is the writes' rounded down to its units: a nanosecond or so early.
    const int64_t at = ToNanoseconds(press.start) + origin + kRoundingNs;
    while (next + 1 < plays.size() && plays[next + 1].begin_ns <= at) ++next;
    Play& play = plays[next];
    if (tell && !(play.key && press.key == *play.key)) {
      *tell << "stall-check: play " << next << " (" << (play.key ? deck::KeyName(*play.key) : "?")
            << "): the deck took " << deck::KeyName(press.key) << ", " << press.frames
            << " frame(s), " << (at - origin) / 1000 << " us into the recording\n";
    }
    if (play.key && press.key == *play.key) {
      ++play.right;
    } else {
      play.other = true;
    }
  }
  for (size_t i = 0; i < plays.size(); ++i) {
    const Play& play = plays[i];
    if (play.right > 1) ++findings.doubled;
    if (play.other) ++findings.other_keys;
    // A play the deck took nothing of is lost, unless the same code follows: sent again, or
    // once more as a remedy. (Were it a title's next character instead, the title would be
    // wrong, which the titles' check finds.) Plays between whose code cannot be told, every
    // frame of them cut in its first bits, are the same code sent again and again cut.
    size_t after = i + 1;
    while (after < plays.size() && !plays[after].key && plays[after].right == 0 &&
           !plays[after].other) {
      ++after;
    }
    const bool sent_again = after < plays.size() && plays[after].key == play.key;
    if (play.key && play.right == 0 && !sent_again) {
      ++findings.lost;
      if (tell) {
        *tell << "stall-check: play " << i << " (" << deck::KeyName(*play.key)
              << "): the deck took nothing of it, and it was not sent again; the next play is "
              << (after < plays.size() && plays[after].key ? deck::KeyName(*plays[after].key)
                                                           : std::string("none"))
              << "\n";
      }
    }
  }
  return findings;
}

Told ReadTold(const std::string& err) {
  Told told;
  std::istringstream lines(err);
  const std::string list = "corvane: titles that may be wrong on the deck: ";
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(list, 0) == 0) {
      std::istringstream tracks(line.substr(list.size()));
      int track;
      char separator = ',';
      while (separator == ',' && tracks >> track) {
        told.listed.insert(track);
        if (!(tracks >> separator)) break;
      }
    }
    if (line.find(", sent again") != std::string::npos) ++told.resent;
    if (line.find("; the deck may have") != std::string::npos) ++told.doubtful;
    if (line.find(" every time it was sent (") != std::string::npos) ++told.given_up;
    if (line.find("so it goes once more") != std::string::npos ||
        line.find("go again from the stop key") != std::string::npos) {
      ++told.mended;
    }
  }
  return told;
}

std::set<int> WrongTitles(const DeckTitles& deck, const DeckTitles& preview) {
  std::set<int> wrong;
  for (const auto& [track, title] : preview) {
    const auto it = deck.find(track);
    if (it == deck.end() || it->second != title) wrong.insert(track);
  }
  for (const auto& [track, title] : deck) {
    if (!preview.contains(track)) wrong.insert(track);
  }
  return wrong;
}

}  // namespace corvane::stall_check
