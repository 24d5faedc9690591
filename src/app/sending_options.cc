// SPDX-License-Identifier: MIT
#include "app/sending_options.h"

namespace corvane {

OptionGroup<RunOptions> SendingOptions() {
  return {
      {StrictlyValued("tracks", "LIST",
                      "send only the titles of these tracks, 0 being the disc title: 0,4,9-12 "
                      "or 7- (from track 7 to the last)"),
       [](RunOptions& o, const char* value, std::string& wrong) {
         o.tracks = TrackList::Parse(value, wrong);
       }},
      TransmitterOption<RunOptions>(
          "send through DEVICE in place of the Transmitter setting: " + TransmitterChoices(),
          [](RunOptions& o, TypedTransmitter transmitter) {
            o.transmitter = std::move(transmitter);
          }),
      {{"print-settings", 0, nullptr,
        "show the settings in force and where each came from, and exit"},
       [](RunOptions& o, const char*, std::string&) { o.print_settings = true; }},
      DeckOption<RunOptions>([](RunOptions& o, std::string_view deck) { o.deck = deck; }),
      TimingOption<RunOptions>([](RunOptions& o, uint8_t timing) { o.timing = timing; }),
      ListDecksOption<RunOptions>([](RunOptions& o) { o.list_decks = true; }),
  };
}

OptionGroup<CalibrationRequest> CalibrationOptions(const std::string& output_help) {
  return {
      {{"calibrate", 0, nullptr,
        "find what the deck takes with test titles on a scratch track and write it as a deck "
        "profile; no titles file"},
       [](CalibrationRequest& o, const char*, std::string&) { o.calibrate = true; }},
      {{"output", 'o', "FILE", output_help, true},
       [](CalibrationRequest& o, const char* value, std::string&) { o.output = value; }},
  };
}

std::optional<std::string> CalibrationMistake(const CalibrationRequest& request,
                                              const std::vector<std::string>& operands) {
  if (request.output && !request.calibrate) return "--output is for --calibrate";
  if (request.calibrate && !operands.empty()) {
    return "--calibrate takes no titles file: extra operand '" + operands[0] + "'";
  }
  return std::nullopt;
}

}  // namespace corvane
