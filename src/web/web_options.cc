// SPDX-License-Identifier: MIT
#include "web/web_options.h"

#include <arpa/inet.h>

#include <charconv>
#include <utility>

#include "app/sending_options.h"
#include "transmit/transmitters.h"

namespace corvane::web {
namespace {

// Turns the command line into WebOptions through one option table, whose handlers check each value
// and store it or explain what is wrong with it. ParseWebOptions has the table read the arguments
// first, then applies the rules that span several options, since those need the finished values.
// The same table supplies the front used for help, version and usage errors, so an option added
// there reaches both parsing and the help. Bad input comes back as text in the result's error.
constexpr ProgramLine kWebLine{
    kCorvaneWeb, "",
    "Titles MiniDiscs from a browser: a page with the titles as a table, what the deck will show "
    "beside it, and the run with its progress. Open the address it shows."};

OptionTable<WebOptions> Table() {
  return {
      kWebLine,
      {
          {StrictlyValued(
               "listen", "ADDR:PORT",
               "listen there (default 127.0.0.1:8440); 0.0.0.0:8440 for the phones of the "
               "network; the page works only with the token of the address shown"),
           [](WebOptions& o, const char* value, std::string& wrong) {
             // A non-empty `wrong` is how a handler refuses a value: the reader puts the text
             // after "invalid argument '...' for '--listen': ". On failure the option keeps its
             // earlier value.
             const std::optional<ListenAddress> address = ParseListenAddress(value);
             if (address) {
               o.listen = *address;
             } else {
               wrong = "not ADDR:PORT (127.0.0.1:8440, [::1]:8440, 0.0.0.0:8440)";
             }
           }},
          {StrictlyValued("music", "DIR",
                          "the folder the page may import from (default the user's music folder)"),
           [](WebOptions& o, const char* value, std::string&) { o.music = value; }},
          TransmitterOption<WebOptions>("one more transmitter the page may offer, beside " +
                                            TransmitterWords() +
                                            " and the Transmitter setting; repeatable",
                                        [](WebOptions& o, TypedTransmitter transmitter) {
                                          // Appends, so repeated options add up, whereas the
                                          // handlers that assign let the last one win.
                                          o.transmitters.push_back(std::move(transmitter.choice));
                                        }),
          {{"no-browser", 0, nullptr, "open no browser on the desktop; only show the address"},
           [](WebOptions& o, const char*, std::string&) { o.no_browser = true; }},
          DeckOption<WebOptions>([](WebOptions& o, std::string_view deck) { o.deck = deck; }),
          TimingOption<WebOptions>([](WebOptions& o, uint8_t timing) { o.timing = timing; }),
          ListDecksOption<WebOptions>([](WebOptions& o) { o.list_decks = true; }),
          {{"simulate", 0, nullptr, "send to the virtual deck, not to a transmitter"},
           [](WebOptions& o, const char*, std::string&) { o.simulate = true; }},
          {StrictlyValued("speed", "FACTOR",
                          "with --simulate: FACTOR times a real deck's pace, 0 as fast as it goes"),
           [](WebOptions& o, const char* value, std::string& wrong) {
             const std::string_view text(value);
             double speed = -1;
             const auto [end, error] =
                 std::from_chars(text.data(), text.data() + text.size(), speed);
             // The end check refuses a number with something after it: "20x" parses as 20 but
             // stops before the x. "1001" parses whole and fails the upper bound.
             if (error != std::errc() || end != text.data() + text.size() || speed < 0 ||
                 speed > 1000) {
               wrong = "not a factor from 0 (as fast as it goes) to 1000";
             } else {
               o.speed = speed;
             }
           }},
          {StrictlyValued(
               "stall", "CODE:MS[@TICK]",
               "with --simulate: stall the machine MS ms in the CODE-th play, as corvane-sim "
               "--stall does; repeatable"),
           [](WebOptions& o, const char* value, std::string& wrong) {
             const std::optional<SimStall> stall = ParseStall(value);
             if (stall) {
               o.stalls.push_back(*stall);
             } else {
               wrong = "not CODE:MS or CODE:MS@TICK";
             }
           }},
      }};
}

// Rules that no single handler can judge, because options may come in any order: --speed may stand
// before --simulate.
std::optional<std::string> CheckCombination(const WebOptions& options,
                                            const std::vector<std::string>& operands) {
  // These requests start no server, so the rules below don't apply: "--help --speed 2" still shows
  // the help.
  if (options.help || options.version || options.list_decks) return std::nullopt;
  if (!operands.empty()) return "extra operand '" + operands.front() + "'";
  // Speed is compared with its default of 1, so "--speed 2" alone is refused.
  if (!options.simulate && (options.speed != 1 || !options.stalls.empty())) {
    return "--speed and --stall need --simulate";
  }
  return std::nullopt;
}

}  // namespace

std::optional<ListenAddress> ParseListenAddress(const std::string& text) {
  // The last colon separates the port, because an IPv6 address has colons of its own: "[::1]:8440"
  // splits into "[::1]" and "8440". Refusing a colon at position 0 keeps the host non-empty, which
  // front() and back() below require.
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  std::string host = text.substr(0, colon);
  const std::string port_text = text.substr(colon + 1);
  unsigned port = 0;
  const auto [end, error] =
      std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
  // An unsigned parse takes no sign, and the end check refuses "80x". The limit of 65535 lets the
  // port fit uint16_t, so the cast below loses nothing.
  if (port_text.empty() || error != std::errc() || end != port_text.data() + port_text.size() ||
      port > 65535) {
    return std::nullopt;
  }
  // Only a target for inet_pton, which serves here as a syntax check; its 16 bytes hold either
  // kind of address.
  in6_addr any;
  // The brackets come off before the check, so the stored host is the bare "::1". Without brackets
  // only IPv4 passes: "::1:80" is refused, and so is a name such as "localhost".
  if (host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
    if (inet_pton(AF_INET6, host.c_str(), &any) != 1) return std::nullopt;
  } else if (inet_pton(AF_INET, host.c_str(), &any) != 1) {
    return std::nullopt;
  }
  return ListenAddress{host, static_cast<uint16_t>(port)};
}

WebOptions ParseWebOptions(const std::vector<std::string>& args) {
  WebOptions options;
  const CommandLineRead read = Table().Read(args, options);
  options.help = read.help;
  options.version = read.version;
  // An error from reading comes first. The combination check reads help and version from
  // `options`, so both must be copied before it.
  options.error = read.error ? read.error : CheckCombination(options, read.operands);
  return options;
}

CommandLine WebCommandLine() {
  return Table().line();
}

}  // namespace corvane::web
