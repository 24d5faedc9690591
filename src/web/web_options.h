// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/sim_options.h"
#include "cli/command_line.h"
#include "platform/program_voice.h"
#include "transmit/transmitters.h"

namespace corvane::web {

/// Where the server listens: an IPv4 or IPv6 address (written in brackets on the command line)
/// and a port, 0 for any free one.
struct ListenAddress {
  std::string host = "127.0.0.1";
  uint16_t port = 8440;

  friend bool operator==(const ListenAddress&, const ListenAddress&) = default;
};

/// The command line of corvane-web.
struct WebOptions {
  ListenAddress listen;
  bool listen_given = false;         ///< --listen: the address was chosen, not the default
  std::optional<std::string> music;  ///< --music DIR; the user's music folder without it
  bool no_browser = false;           ///< --no-browser: the address shown only, never opened
  bool simulate = false;             ///< --simulate: the virtual deck, no transmitter
  double speed = 1;                  ///< --speed: times a real deck's pace; 0 as fast as it goes
  std::vector<SimStall> stalls;      ///< every --stall, for the simulated deck
  std::optional<std::string> deck;   ///< --deck NAME|FILE, in place of the Deck setting
  std::optional<uint8_t> timing;     ///< --timing dos|deck, in place of the Timing setting
  bool list_decks = false;           ///< --list-decks: the profiles, in place of the server
  /// Every --transmitter: more choices for the page.
  std::vector<TransmitterChoice> transmitters;
  bool help = false;
  bool version = false;
  /// A usage error: what to tell, without the program's name.
  std::optional<std::string> error;
};

/// corvane-web's voice: its messages begin with its name.
inline constexpr ProgramVoice kCorvaneWeb{"corvane-web"};

/// Reads the command line with the house's front (CommandLine): "--listen ADDR:PORT" or
/// "--listen=ADDR:PORT", long options shortened while unambiguous, a later repetition winning
/// (--transmitter and --stall add up). corvane-web takes no operands. --speed and --stall need
/// --simulate.
WebOptions ParseWebOptions(const std::vector<std::string>& args);

/// The front of corvane-web's command line, for its help, version and usage errors.
CommandLine WebCommandLine();

/// "ADDR:PORT" with ADDR an IPv4 address or an IPv6 one in brackets ("[::1]:8440"); nullopt for
/// anything else.
std::optional<ListenAddress> ParseListenAddress(const std::string& text);

}  // namespace corvane::web
