// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "driver/run_options.h"
#include "driver/settings.h"
#include "transmit/transmitters.h"

namespace corvane {

/// The options of the programs that send, written once, each with a value strict about being
/// there (a forgotten value is not taken from the option after it): --tracks LIST,
/// --transmitter DEVICE and --print-settings, into the run's options. corvane and corvane-sim
/// take the group whole.
OptionGroup<RunOptions> SendingOptions();

/// What the calibration is asked for on a command line.
struct CalibrationRequest {
  bool calibrate = false;             ///< --calibrate: find the deck's profile, send no titles
  std::optional<std::string> output;  ///< -o, --output FILE: where the profile found goes

  friend bool operator==(const CalibrationRequest&, const CalibrationRequest&) = default;
};

/// --calibrate and -o/--output FILE, which corvane and corvane-sim take alike.
OptionGroup<CalibrationRequest> CalibrationOptions(const std::string& output_help);

/// What is wrong with a command line's calibration options: -o without --calibrate, or a titles
/// file with it; nullopt when nothing is.
std::optional<std::string> CalibrationMistake(const CalibrationRequest& request,
                                              const std::vector<std::string>& operands);

/// --transmitter DEVICE for a program's record `Options`: the value read by the one call that
/// reads every --transmitter (the Transmitter setting's rules), and a good one given to `keep`
/// with the text as typed (the command that sends again repeats it). corvane-web, whose
/// --transmitter offers one more choice to the page, takes this row with what it keeps.
template <typename Options>
OptionRow<Options> TransmitterOption(std::string help,
                                     std::function<void(Options&, TypedTransmitter)> keep) {
  return {StrictlyValued("transmitter", "DEVICE", std::move(help)),
          [keep = std::move(keep)](Options& options, const char* value, std::string& wrong) {
            std::optional<TypedTransmitter> transmitter = ParseTransmitterOption(value, wrong);
            if (transmitter) keep(options, std::move(*transmitter));
          }};
}

/// --deck NAME|FILE for a program's record `Options`, its value given to `keep` as typed.
template <typename Options>
OptionRow<Options> DeckOption(std::function<void(Options&, std::string_view typed)> keep) {
  return {StrictlyValued("deck", "NAME|FILE",
                         "send to the deck that this profile describes (--list-decks lists "
                         "them), in place of the Deck setting"),
          [keep = std::move(keep)](Options& options, const char* value, std::string&) {
            keep(options, value);
          }};
}

/// --timing dos|deck for a program's record `Options`, the SendTiming given to `keep`.
template <typename Options>
OptionRow<Options> TimingOption(std::function<void(Options&, uint8_t timing)> keep) {
  return {StrictlyValued("timing", "dos|deck",
                         "time the codes as the DOS program (dos, the default) or as fast as the "
                         "deck's profile allows (deck), in place of the Timing setting"),
          [keep = std::move(keep)](Options& options, const char* value, std::string& wrong) {
            const std::string_view typed = value;
            if (typed == "dos" || typed == "deck") {
              keep(options, typed == "dos" ? TimingDos : TimingDeck);
            } else {
              wrong = "it is dos or deck";
            }
          }};
}

/// --list-decks for a program's record `Options`.
template <typename Options>
OptionRow<Options> ListDecksOption(std::function<void(Options&)> keep) {
  return {{"list-decks", 0, nullptr, "list the deck profiles that --deck NAME chooses, and exit"},
          [keep = std::move(keep)](Options& options, const char*, std::string&) { keep(options); }};
}

}  // namespace corvane
