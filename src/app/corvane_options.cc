// SPDX-License-Identifier: MIT
#include "app/corvane_options.h"

#include "transmit/transmitters.h"

namespace corvane {
namespace {

constexpr ProgramLine kCorvaneLine{
    kCorvane, "<SongTitlesFile>",
    "Types the disc title and the track titles of SongTitlesFile into a MiniDisc deck, through "
    "the parallel port, an infrared transmitter, a sound card or an IR blaster on the network, "
    "after a preview on the simulated deck."};

OptionTable<CorvaneOptions> Table() {
  return {kCorvaneLine,
          {
              {{"tracks", 0, "LIST",
                "send only the titles of these tracks, 0 being the disc title: 0,4,9-12 or 7- "
                "(from track 7 to the last)"},
               [](CorvaneOptions& o, const char* value, std::string& wrong) {
                 o.run.tracks = TrackList::Parse(value, wrong);
               }},
              {{"yes", 0, nullptr, "send without asking when the preview warns"},
               [](CorvaneOptions& o, const char*, std::string&) { o.yes = true; }},
              {{"quiet", 0, nullptr, "no preview, progress or end report on standard error"},
               [](CorvaneOptions& o, const char*, std::string&) { o.quiet = true; }},
              {{"transmitter", 0, "DEVICE",
                "send through DEVICE in place of the Transmitter setting: " + TransmitterChoices()},
               [](CorvaneOptions& o, const char* value, std::string& wrong) {
                 ParseTransmitterOption(value, wrong);
                 o.run.transmitter = value;
               }},
              {{"no-transmitter", 0, nullptr,
                "run in real time with the codes going nowhere, to time a run without a deck"},
               [](CorvaneOptions& o, const char*, std::string&) { o.no_transmitter = true; }},
              {{"print-settings", 0, nullptr,
                "show the settings in force and where each came from, and exit"},
               [](CorvaneOptions& o, const char*, std::string&) { o.run.print_settings = true; }},
          }};
}

}  // namespace

CorvaneOptions ParseCorvaneOptions(const std::vector<std::string>& args) {
  CorvaneOptions options;
  const CommandLineRead read = Table().Read(args, options);
  options.error = read.error;
  options.help = read.help;
  options.version = read.version;
  if (!options.help) options.program_args = read.operands;
  return options;
}

CommandLine CorvaneCommandLine() {
  return Table().line();
}

}  // namespace corvane
