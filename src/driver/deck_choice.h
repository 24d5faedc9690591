// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "driver/deck_profile.h"
#include "driver/settings.h"
#include "platform/dos.h"
#include "remote/code_output.h"

namespace corvane {

/// The deck profile a run was told to take cannot be had: no profile of that name, a file that
/// cannot be read, or a mistake in it. Nothing has been sent; the caller writes
/// "corvane: <message>" on stderr and exits with kDeckExitCode.
struct DeckError {
  std::string message;
};

/// The exit code of a run whose deck profile cannot be had.
inline constexpr int kDeckExitCode = 1;

/// The user's own profiles: "$XDG_CONFIG_HOME/corvane/decks", or "$HOME/.config/corvane/decks"
/// when XDG_CONFIG_HOME is unset or not an absolute path (as for the settings file); empty when
/// neither variable gives a folder.
std::string UserDeckFolder(const Dos& dos);
/// The same from the two variables' values.
std::string UserDeckFolderOf(const std::string& xdg_config_home, const std::string& home);

/// Where a profile is looked for by its name, in this order: the user's own folder, then
/// `shipped` (the profiles installed with the programs), each without a trailing '/'.
std::vector<std::string> DeckFolders(const Dos& dos, const std::vector<std::string>& shipped);

/// Whether `choice` names a profile file by its path (it holds a '/' or ends in ".deck") rather
/// than a profile by its name.
bool IsDeckFile(const std::string& choice);

/// The profile `choice` chooses: the default deck for "" and "default" (unless a folder holds a
/// profile of that name); a profile file by its path (IsDeckFile); else the profile of that name
/// ("NAME.deck") in the first of `folders` that has one. A name is letters, digits, '-', '_' and
/// '.', and begins with neither '.' nor '-'. Throws DeckError with the file, the line and why.
DeckProfile LoadDeck(Dos& dos, const std::string& choice, const std::vector<std::string>& folders);

/// The profile named by `text` (as ParseDeckProfile reads it), given `name`; throws DeckError
/// naming `file` with the line and why.
DeckProfile DeckFromText(const std::string& text, const std::string& name, const std::string& file);

/// How a run sends to its deck: the shape of every code and the waits after the keys, from the
/// settings and the profile. Timing=dos: three frames after CommandDelay and the settings'
/// delays, as the DOS program; Timing=deck: the frames the deck needs and one more, the deck's
/// pause (never so short that a key typed twice would be taken for one held), and its waits.
struct DeckSending {
  CodeShape shape;
  uint16_t stop_wait = 0;
  uint16_t track_wait = 0;
  uint16_t open_wait = 0;
  uint16_t close_wait = 0;
  uint16_t mode_wait = 0;

  friend bool operator==(const DeckSending&, const DeckSending&) = default;
};
DeckSending SendingFor(const DeckProfile& deck, const Settings& settings);

}  // namespace corvane
