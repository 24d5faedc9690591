// SPDX-License-Identifier: MIT
#include "driver/deck_choice.h"

#include <algorithm>

#include "remote/code_player.h"

namespace corvane {
namespace {

bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.';
}

bool IsDeckName(const std::string& name) {
  return !name.empty() && name.front() != '.' && name.front() != '-' &&
         std::all_of(name.begin(), name.end(), IsNameCharacter);
}

/// The whole text of the file `path`, or nullopt when it cannot be opened.
std::optional<std::string> ReadWhole(Dos& dos, const std::string& path, int& cut_line) {
  const std::unique_ptr<TextFile> file = dos.OpenText(path);
  if (!file) return std::nullopt;
  std::string text;
  int line = 0;
  cut_line = 0;
  while (!file->Eof()) {
    text += file->ReadLine();
    text += '\n';
    ++line;
    if (file->LastLineCut() > 0 && cut_line == 0) cut_line = line;
  }
  return text;
}

DeckProfile ReadDeckFile(Dos& dos, const std::string& path, const std::string& name) {
  int cut_line = 0;
  const std::optional<std::string> text = ReadWhole(dos, path, cut_line);
  if (!text) {
    std::string why = dos.OpenProblem(path);
    if (why.empty()) why = "no such file";
    throw DeckError{"cannot read the deck profile " + path + ": " + why};
  }
  if (cut_line > 0) {
    throw DeckError{path + ": line " + std::to_string(cut_line) +
                    ": longer than a line of a deck profile may be (255 characters)"};
  }
  DeckProfile profile = DeckFromText(*text, name, path);
  profile.File = path;
  return profile;
}

}  // namespace

std::string UserDeckFolderOf(const std::string& xdg_config_home, const std::string& home) {
  if (!xdg_config_home.empty() && xdg_config_home.front() == '/') {
    return xdg_config_home + "/corvane/decks";
  }
  return home.empty() ? std::string() : home + "/.config/corvane/decks";
}

std::string UserDeckFolder(const Dos& dos) {
  return UserDeckFolderOf(dos.GetEnv("XDG_CONFIG_HOME"), dos.GetEnv("HOME"));
}

std::vector<std::string> DeckFolders(const Dos& dos, const std::vector<std::string>& shipped) {
  std::vector<std::string> folders;
  if (std::string user = UserDeckFolder(dos); !user.empty()) folders.push_back(std::move(user));
  folders.insert(folders.end(), shipped.begin(), shipped.end());
  return folders;
}

bool IsDeckFile(const std::string& choice) {
  return choice.find('/') != std::string::npos || choice.ends_with(kDeckFileEnding);
}

DeckProfile DeckFromText(const std::string& text, const std::string& name,
                         const std::string& file) {
  std::string error;
  std::optional<DeckProfile> profile = ParseDeckProfile(text, error);
  if (!profile) throw DeckError{file + ": " + error};
  profile->Name = name;
  return *profile;
}

DeckProfile LoadDeck(Dos& dos, const std::string& choice, const std::vector<std::string>& folders) {
  if (IsDeckFile(choice)) return ReadDeckFile(dos, choice, choice);
  const std::string name = choice.empty() ? "default" : choice;
  if (!IsDeckName(name)) {
    throw DeckError{"\"" + name +
                    "\" is no deck profile's name (letters, digits, '-', '_' and '.'); a profile "
                    "file is named by its path, such as ./my.deck"};
  }
  std::string looked;
  for (const std::string& folder : folders) {
    const std::string path = folder + "/" + name + std::string(kDeckFileEnding);
    if (dos.OpenText(path) || !dos.OpenProblem(path).empty()) {
      return ReadDeckFile(dos, path, name);
    }
    looked += (looked.empty() ? "" : ", ") + folder;
  }
  if (name == "default") return DeckProfile{};
  throw DeckError{"there is no deck profile \"" + name + "\" (looked in " +
                  (looked.empty() ? std::string("no folder") : looked) +
                  "); --list-decks lists them"};
}

DeckSending SendingFor(const DeckProfile& deck, const Settings& settings) {
  if (settings.Timing != TimingDeck) {
    return {{kFrameRepetitions, settings.CommandDelay, deck.Press()},
            settings.StopDelay,
            settings.SelectTrackDelay,
            settings.SetNameModeDelay,
            settings.ReSetNameModeDelay,
            settings.ChangeTitleModeDelay};
  }
  // After a code's last mark the line rests its gap, then the pause: together longer than the
  // press gap, or the deck takes the same key sent again for the key held.
  constexpr MachineTime kUnit = CodePlayer::SampleDivisor * kUnitsPerCycle;
  const MachineTime apart = (deck.PressGap - kRepeatGapUnits + 1) * kUnit;
  const auto apart_ms =
      static_cast<uint16_t>((apart + kUnitsPerMillisecond - 1) / kUnitsPerMillisecond);
  return {{deck.FramesPerPress + 1, std::max(deck.PressPause, apart_ms), deck.Press()},
          deck.StopWait,
          deck.TrackWait,
          deck.NameOpenWait,
          deck.NameCloseWait,
          deck.ModeWait};
}

}  // namespace corvane
