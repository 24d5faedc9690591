// SPDX-License-Identifier: MIT
#include "web/web_options.h"

#include <arpa/inet.h>
#include <getopt.h>

#include <charconv>
#include <iterator>

#include "platform/transmitters.h"

namespace corvane::web {
namespace {

/// One option: the parser and the help are both built from this table.
struct OptionSpec {
  const char* name;
  char short_name;    ///< 0 for a long option only
  const char* value;  ///< the value's name in the help; nullptr when it takes none
  const char* help;   ///< lines after the first begin with '\n'
  void (*apply)(WebOptions& options, const char* value);
};

void ApplyListen(WebOptions& options, const char* value) {
  const std::optional<ListenAddress> address = ParseListenAddress(value);
  if (!address) {
    options.error = "option '--listen' needs ADDR:PORT (127.0.0.1:8440, [::1]:8440, 0.0.0.0:8440)";
    return;
  }
  options.listen = *address;
}

void ApplySpeed(WebOptions& options, const char* value) {
  const std::string_view text(value);
  double speed = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), speed);
  if (error != std::errc() || end != text.data() + text.size() || speed < 0 || speed > 1000) {
    options.error = "option '--speed' needs a factor from 0 (as fast as it goes) to 1000";
    return;
  }
  options.speed = speed;
}

void ApplyStall(WebOptions& options, const char* value) {
  const std::optional<SimStall> stall = ParseStall(value);
  if (stall) {
    options.stalls.push_back(*stall);
  } else {
    options.error = "option '--stall' needs CODE:MS or CODE:MS@TICK";
  }
}

/// A transmitter as the Transmitter setting names one, read by the same table.
void ApplyTransmitter(WebOptions& options, const char* value) {
  if (!ParseTransmitter(value)) {
    options.error = "option '--transmitter' needs " + TransmitterChoices();
    return;
  }
  options.transmitters.emplace_back(value);
}

constexpr OptionSpec kOptions[] = {
    {"listen", 0, "ADDR:PORT",
     "listen there (default 127.0.0.1:8440); an address\n"
     "other than loopback takes only requests that carry\n"
     "the token of the address shown",
     ApplyListen},
    {"music", 0, "DIR", "the folder the page may import from (default the\nuser's music folder)",
     [](WebOptions& o, const char* v) { o.music = v; }},
    {"transmitter", 0, "DEVICE",
     "one more transmitter the page may offer, beside\n"
     "parport, lirc and the Transmitter setting; repeatable",
     ApplyTransmitter},
    {"simulate", 0, nullptr, "send to the virtual deck, not to a transmitter",
     [](WebOptions& o, const char*) { o.simulate = true; }},
    {"speed", 0, "FACTOR",
     "with --simulate: FACTOR times a real deck's pace,\n0 as fast as it goes", ApplySpeed},
    {"stall", 0, "CODE:MS[@TICK]",
     "with --simulate: stall the machine MS ms in the\n"
     "CODE-th play, as corvane-sim --stall does; repeatable",
     ApplyStall},
    {"help", 'h', nullptr, "show this help, then exit",
     [](WebOptions& o, const char*) { o.help = true; }},
    {"version", 0, nullptr, "show the version and the licence, then exit",
     [](WebOptions& o, const char*) { o.version = true; }},
};
constexpr int kCount = static_cast<int>(std::size(kOptions));
/// getopt_long's code of the option at `index`: above every character, so never a short option.
constexpr int kLongCode = 0x100;

int CodeOf(int index) {
  return kOptions[index].short_name ? kOptions[index].short_name : kLongCode + index;
}

const OptionSpec* Find(int code) {
  for (int k = 0; k < kCount; ++k) {
    if (CodeOf(k) == code) return &kOptions[k];
  }
  return nullptr;
}

std::string Typed(const char* arg) {
  const std::string_view text(arg);
  return std::string(text.substr(0, text.find('=')));
}

/// getopt_long's '?' or ':' answer in words.
std::string BadOption(int code, const char* arg) {
  const OptionSpec* row = Find(optopt);
  if (code == ':' && row) return "option '--" + std::string(row->name) + "' requires an argument";
  if (row) return "option '--" + std::string(row->name) + "' doesn't allow an argument";
  if (optopt > 0 && optopt < kLongCode) {
    return std::string("invalid option -- '") + static_cast<char>(optopt) + "'";
  }
  return "unrecognized or ambiguous option '" + Typed(arg) + "'";
}

std::optional<std::string> CheckCombination(const WebOptions& options, int operands,
                                            const char* first) {
  if (options.help || options.version) return std::nullopt;
  if (operands > 0) return "extra operand '" + std::string(first) + "'";
  if (!options.simulate && (options.speed != 1 || !options.stalls.empty())) {
    return "--speed and --stall need --simulate";
  }
  return std::nullopt;
}

}  // namespace

std::optional<ListenAddress> ParseListenAddress(const std::string& text) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  std::string host = text.substr(0, colon);
  const std::string port_text = text.substr(colon + 1);
  unsigned port = 0;
  const auto [end, error] =
      std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
  if (port_text.empty() || error != std::errc() || end != port_text.data() + port_text.size() ||
      port > 65535) {
    return std::nullopt;
  }
  in6_addr any;
  if (host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
    if (inet_pton(AF_INET6, host.c_str(), &any) != 1) return std::nullopt;
  } else if (inet_pton(AF_INET, host.c_str(), &any) != 1) {
    return std::nullopt;
  }
  return ListenAddress{host, static_cast<uint16_t>(port)};
}

WebOptions ParseWebOptions(const std::vector<std::string>& args) {
  std::vector<std::string> words{"corvane-web"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<option> long_options;
  std::string short_options = "+:";  // stop at the first operand; a missing value is ':'
  for (int k = 0; k < kCount; ++k) {
    const OptionSpec& row = kOptions[k];
    long_options.push_back(
        {row.name, row.value ? required_argument : no_argument, nullptr, CodeOf(k)});
    if (row.short_name) short_options += row.short_name;
    if (row.short_name && row.value) short_options += ':';
  }
  long_options.push_back({});

  WebOptions options;
  optind = 0;  // a fresh scan, as a new process starts with
  opterr = 0;  // the messages are ours
  const int argc = static_cast<int>(words.size());
  for (;;) {
    const int code =
        getopt_long(argc, argv.data(), short_options.c_str(), long_options.data(), nullptr);
    if (code == -1) break;
    const OptionSpec* row = Find(code);
    if (code == '?' || code == ':' || !row) {
      options.error = BadOption(code, argv[optind - 1]);
      return options;
    }
    row->apply(options, optarg);
    if (options.error) return options;
  }
  options.error = CheckCombination(options, argc - optind, optind < argc ? argv[optind] : "");
  return options;
}

std::string WebHelp() {
  constexpr size_t kHelpColumn = 24;
  std::string text =
      "usage: corvane-web [OPTION]...\n"
      "Titles MiniDiscs from a browser: a page with the titles as a table, what the\n"
      "deck will show beside it, and the run with its progress. Open the address it\n"
      "shows.\n\n";
  for (const OptionSpec& row : kOptions) {
    std::string head = "  ";
    head += row.short_name ? std::string("-") + row.short_name + ", " : "    ";
    head += std::string("--") + row.name;
    if (row.value) head += std::string(" ") + row.value;
    if (head.size() + 2 > kHelpColumn) head += "\n";
    head.resize(head.back() == '\n' ? head.size() + kHelpColumn : kHelpColumn, ' ');
    text += head;
    for (const char* c = row.help; *c; ++c) {
      text += *c;
      if (*c == '\n') text += std::string(kHelpColumn, ' ');
    }
    text += '\n';
  }
  return text;
}

}  // namespace corvane::web
