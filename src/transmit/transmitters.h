// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "transmit/ir_blaster_codes.h"
#include "transmit/sound_wave.h"

namespace corvane {

/// The transmitters the program can send through, one each: what the platforms key their openers
/// by. A platform that switches over it without a default is told by the compiler of a new one.
enum class TransmitterId { kParallelPort, kLirc, kSoundCard, kBroadlink, kTasmota, kMqtt, kIrToy };

/// How a transmitter takes the codes.
enum class TransmitterKind {
  /// On the I/O bus at PortLPT, sample by sample, timed by the program's player: the parallel
  /// port (on the host the device the platform was given, in the simulation the virtual deck).
  kPort,
  /// Each code whole, as a pulse and space list that the device times itself: opened through
  /// Pc::OpenTransmitter, by the platform's opener for the row.
  kPulses,
};

/// What may follow a transmitter's word, after a ':' ("word:argument"): its device.
enum class TransmitterArgument {
  kNone,      ///< the word alone
  kOptional,  ///< the word alone (the default device) or with its device
  kRequired,  ///< the word with its device
};

/// One row of the transmitter table: everything the program's parts need to know of a
/// transmitter, so that adding one is its row, its sender and their tests.
struct TransmitterRow {
  TransmitterId id;
  /// In the Transmitter setting and the --transmitter option, in any case there; lower case.
  std::string_view word;
  TransmitterArgument argument;
  /// The device of the word alone ("/dev/lirc0"); empty when it needs none.
  std::string_view default_device;
  /// Set for the one row whose device a value with a '/' is, by its path: how the help calls
  /// such a value ("a LIRC device's path"). Empty for every other row.
  std::string_view path_help;
  /// Opened by corvane on its own thread before it tells the preview and starts the real-time
  /// platform, so that one that cannot be had stops the run before its question, and the preview
  /// says how the codes go out: the parallel port, handed to the platform as its port device
  /// (the tick thread that writes it must inherit its raw I/O permission); the sound card, handed
  /// to the run, which sends through it (the preview names its rate). Every other transmitter is
  /// opened by the run, before its first code. corvane and corvane-web both decide by it in
  /// OpenFirst (app/open_first.h); corvane-web, whose page names no rate, leaves the sound card
  /// to the run.
  bool opened_first;
  TransmitterKind kind;
  /// The row in the list of transmitters a help gives ("lirc (/dev/lirc0)").
  std::string_view help;
  /// What messages call it, before its device: "the infrared transmitter" (/dev/lirc0), "the
  /// Broadlink device at" (192.168.1.5).
  std::string_view noun;
  /// What messages call it when the word comes alone and it has no default device, so that the
  /// platform finds it itself (a Broadlink device found on the network): "the Broadlink device".
  /// Empty for a row that always has its device.
  std::string_view noun_alone = "";
  /// What the device does to a code on a grid of time of its own: the durations it plays for a
  /// pulse list (pulse, space, ..., pulse, in µs) and the space after it, which its sender waits
  /// out and its twin plays (a Broadlink RM's units of 2^-15 s). nullptr: it plays each list as
  /// given, to the microsecond.
  std::vector<uint32_t> (*played)(std::span<const uint32_t> durations,
                                  uint32_t space_after) = nullptr;
  /// Why the device cannot send at IrCarrier's `carrier_hz` (0: unmodulated), whatever the
  /// device is; nullopt when it can. nullptr: it takes every carrier, or tells of one it cannot
  /// set when it is opened (a LIRC device, a Broadlink RM).
  std::optional<std::string> (*carrier_problem)(uint16_t carrier_hz) = nullptr;
  /// A device on the network, named by its address ("HOST" or "HOST:PORT"): the port when the
  /// address names none. 0 for every other row. A value whose device is no address names none of
  /// the row's transmitters.
  uint16_t network_port = 0;
};

/// The table. The first row is the default, the transmitter of a run without a setting.
inline constexpr TransmitterRow kTransmitters[] = {
    {.id = TransmitterId::kParallelPort,
     .word = "parport",
     .argument = TransmitterArgument::kNone,
     .default_device = "",
     .path_help = "",
     .opened_first = true,
     .kind = TransmitterKind::kPort,
     .help = "parport",
     .noun = "the parallel port"},
    {.id = TransmitterId::kLirc,
     .word = "lirc",
     .argument = TransmitterArgument::kNone,
     .default_device = "/dev/lirc0",
     .path_help = "a LIRC device's path",
     .opened_first = false,
     .kind = TransmitterKind::kPulses,
     .help = "lirc (/dev/lirc0)",
     .noun = "the infrared transmitter"},
    {.id = TransmitterId::kSoundCard,
     .word = "audio",
     .argument = TransmitterArgument::kOptional,
     .default_device = "default",
     .path_help = "",
     .opened_first = true,
     .kind = TransmitterKind::kPulses,
     .help = "audio[:PCM]",
     .noun = "the sound card",
     .carrier_problem = SoundCarrierProblem},
    {.id = TransmitterId::kBroadlink,
     .word = "broadlink",
     .argument = TransmitterArgument::kOptional,
     .default_device = "",
     .path_help = "",
     .opened_first = false,
     .kind = TransmitterKind::kPulses,
     .help = "broadlink[:HOST]",
     .noun = "the Broadlink device at",
     .noun_alone = "the Broadlink device",
     .played = BroadlinkPlayed,
     .network_port = 80},
    {.id = TransmitterId::kTasmota,
     .word = "tasmota",
     .argument = TransmitterArgument::kRequired,
     .default_device = "",
     .path_help = "",
     .opened_first = false,
     .kind = TransmitterKind::kPulses,
     .help = "tasmota:HOST",
     .noun = "the Tasmota device at",
     .carrier_problem = TasmotaCarrierProblem,
     .network_port = 80},
    {.id = TransmitterId::kMqtt,
     .word = "mqtt",
     .argument = TransmitterArgument::kRequired,
     .default_device = "",
     .path_help = "",
     .opened_first = false,
     .kind = TransmitterKind::kPulses,
     .help = "mqtt:HOST[:PORT]/TOPIC",
     .noun = "the MQTT IR gateway",
     // The gateway's firmware takes the codes as a Tasmota device's web commands do.
     .carrier_problem = TasmotaCarrierProblem},
    {.id = TransmitterId::kIrToy,
     .word = "irtoy",
     .argument = TransmitterArgument::kRequired,
     .default_device = "",
     .path_help = "",
     .opened_first = false,
     .kind = TransmitterKind::kPulses,
     .help = "irtoy:DEVICE",
     .noun = "the IR Toy at",
     .played = IrToyPlayed},
};

/// The rows stand in the order of their ids, so that an id is its row's index.
constexpr bool RowsInIdOrder() {
  for (size_t i = 0; i < std::size(kTransmitters); ++i) {
    if (kTransmitters[i].id != static_cast<TransmitterId>(i)) return false;
  }
  return true;
}
static_assert(RowsInIdOrder(), "the transmitter table's rows stand in the order of their ids");

/// The row of `id` in the table.
constexpr const TransmitterRow& TransmitterRowOf(TransmitterId id) {
  return kTransmitters[static_cast<size_t>(id)];
}

/// A transmitter as a setting or an option names it.
struct TransmitterChoice {
  const TransmitterRow* row;
  /// The device it sends to: the path, the word's argument, or the row's default device.
  std::string device;
  /// The value as the settings keep and show it: the word in lower case (with ':' and the
  /// argument as written), or the path as written.
  std::string text;

  friend bool operator==(const TransmitterChoice&, const TransmitterChoice&) = default;
};

/// The transmitter that `text` (already trimmed) names among `rows`: a row's word in any case, with
/// or without ':' and its device as the row's argument allows; else, when it holds a '/', the path
/// of the row that takes one. nullopt for anything else.
std::optional<TransmitterChoice> ParseTransmitter(
    std::string_view text, std::span<const TransmitterRow> rows = kTransmitters);

/// Why `text` (already trimmed) names no transmitter among `rows`, for a message: that its device
/// is no network address, for the word of a row on the network, else "not " and the choices.
std::string TransmitterMistake(std::string_view text,
                               std::span<const TransmitterRow> rows = kTransmitters);

/// The word of `row` alone: its default device, and the word as the settings keep it.
TransmitterChoice TransmitterChoiceOf(const TransmitterRow& row);

/// "parport, lirc (/dev/lirc0) or a LIRC device's path": every row's help, and the path.
std::string TransmitterChoices(std::span<const TransmitterRow> rows = kTransmitters);

/// "parport, lirc": the rows' words.
std::string TransmitterWords(std::span<const TransmitterRow> rows = kTransmitters);

/// The transmitter as messages name it: its row's noun and its device ("the infrared
/// transmitter /dev/lirc0"), or the row's noun_alone when it has no device.
std::string TransmitterName(const TransmitterChoice& choice);

/// What a platform opens a pulse transmitter with: the transmitter chosen, and the settings the
/// opening reads.
struct TransmitterRequest {
  TransmitterChoice choice;
  uint16_t carrier_hz = 0;  ///< the IrCarrier setting; 0 unmodulated
  /// Where a transmitter without a device is looked for on the network (BroadlinkDiscovery):
  /// "HOST" or "HOST:PORT".
  std::string discovery = {};
  /// The user and password a device on the network is asked with (TasmotaUser,
  /// TasmotaPassword); an empty password asks with none. Never shown in a message.
  std::string user = {};
  std::string password = {};
  /// The user and password an MQTT broker is asked with (MqttUser, MqttPassword; an empty user
  /// asks with none), and whether it is reached through TLS (MqttTls). Never shown in a message.
  std::string broker_user = {};
  std::string broker_password = {};
  bool broker_tls = false;
};

/// Why the transmitter of `request` cannot be used at its carrier, by its row's carrier rule, as
/// a message gives it: "cannot use the sound card hw:1: a sound output lets no steady level
/// through, ..."; nullopt when it can. The host's sender and the simulated twin both ask it.
std::optional<std::string> CarrierRefusal(const TransmitterRequest& request);

/// The durations the transmitter of `row` plays for a pulse list and the space after it: the
/// list on its row's grid of time, or as given.
std::vector<uint32_t> PlayedDurations(const TransmitterRow& row,
                                      std::span<const uint32_t> durations, uint32_t space_after);

}  // namespace corvane
