// SPDX-License-Identifier: MIT
#include "transmit/host/mqtt_transmitter.h"

#include <mosquitto.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <mutex>
#include <numeric>

#include "platform/errno_text.h"
#include "platform/host/code_wait.h"
#include "platform/host/monotonic_clock.h"
#include "platform/program_exit.h"
#include "transmit/host/tasmota_command.h"

namespace corvane {

namespace {

constexpr uint16_t kMqttPort = 1883;
constexpr uint16_t kMqttTlsPort = 8883;
constexpr int kKeepAliveSeconds = 60;
// The longest that one call of mosquitto_loop waits for traffic. LoopUntil looks at its deadline
// between calls, so it can overrun by about this much.
constexpr int kLoopMs = 50;
// Counted in bytes after the password is masked; the "..." comes on top, so a text of 250 bytes is
// shown as 203.
constexpr size_t kLongestShownAnswer = 200;
constexpr std::string_view kSystemAuthorities = "/etc/ssl/certs";

/// What a client error of libmosquitto means, `errno` read where it holds the cause.
std::string ClientError(int error) {
  // Must run right after the failing call, as any library call in between may change errno.
  if (error == MOSQ_ERR_ERRNO) return ErrnoText(errno);
  std::string_view text = mosquitto_strerror(error);
  // The library's texts end in a full stop, which would stand in the middle of the longer messages
  // built around them.
  if (text.ends_with('.')) text.remove_suffix(1);
  return ErrnoText(text);
}

// Turns the return code of MQTT's CONNACK into advice. Codes 4 (bad user or password) and 5 (not
// authorised) share one case, because what the user has to do depends on whether a user was given
// at all.
std::string ConnackCause(int code, bool has_user) {
  switch (code) {
    case 3:
      return "the broker is busy or unavailable: it takes no connection now";
    case 4:
    case 5:
      return has_user ? "the broker refused the user and password of MqttUser and MqttPassword"
                      : "the broker lets in only the users it knows: set MqttUser and "
                        "MqttPassword in Corvane.ini";
    default:
      return "the broker refused the connection (" +
             ErrnoText(std::string_view(mosquitto_connack_string(code))) + ")";
  }
}

}  // namespace

// Leaves client_ null; Open creates the client once the object has its final address, which the
// callbacks need. The password is copied so that Shown can mask it later.
MqttTransmitter::MqttTransmitter(const TransmitterRequest& request, std::string topic, Waits waits)
    : name_(TransmitterName(request.choice)),
      topic_(std::move(topic)),
      password_(request.broker_password),
      carrier_hz_(request.carrier_hz),
      waits_(waits) {}

MqttTransmitter::~MqttTransmitter() {
  // The client is still null when Open throws because mosquitto_new failed.
  if (client_ != nullptr) {
    mosquitto_disconnect(client_);
    mosquitto_destroy(client_);
  }
  // Overwrites the characters before the members are destroyed. kept_out_ is declared first and so
  // is destroyed last, which keeps core dumps off until password_ is gone.
  std::fill(password_.begin(), password_.end(), '\0');
}

// The order matters: the password is masked before the text is cut, or one that straddles byte 200
// would leave its first part in view, and before controls become '?', or a password holding such
// bytes would no longer match.
std::string MqttTransmitter::Shown(const std::string& text) const {
  std::string shown = text;
  // An empty string is found at every position, so without this check asterisks would be put in
  // without end.
  if (!password_.empty()) {
    // The search goes on behind the 8 asterisks just written; starting again at the same place
    // would loop for ever on a password such as "*".
    for (size_t at = shown.find(password_); at != std::string::npos;
         at = shown.find(password_, at + 8)) {
      shown.replace(at, password_.size(), "********");
    }
  }
  const bool cut = shown.size() > kLongestShownAnswer;
  shown.resize(std::min(shown.size(), kLongestShownAnswer));
  for (char& c : shown) {
    // The cast keeps bytes above 0x7f from counting as negative. Each byte of a multi-byte UTF-8
    // character becomes its own '?'.
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '?';
  }
  return cut ? shown + "..." : shown;
}

// An empty result means either that `done` holds or that time ran out, so callers look at the
// state again. `done` is tested first: if it already holds, the network is not touched. The
// callbacks run inside mosquitto_loop.
template <typename Done>
std::string MqttTransmitter::LoopUntil(std::chrono::steady_clock::time_point deadline, Done done) {
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    const int result = mosquitto_loop(client_, kLoopMs, 1);
    // The disconnect callback may have set the flag although the call itself reports success, so
    // both are checked.
    if (disconnected_ || result != MOSQ_ERR_SUCCESS) {
      // Nothing resets this flag, so after one loss every later Send is refused at once.
      disconnected_ = true;
      return result == MOSQ_ERR_SUCCESS ? "the broker closed the connection" : ClientError(result);
    }
  }
  return "";
}

std::unique_ptr<MqttTransmitter> MqttTransmitter::Open(const TransmitterRequest& request,
                                                       Waits waits) {
  const std::string name = TransmitterName(request.choice);
  // Always throws, so the code after each call may rely on the condition it checked, such as
  // `address` holding a value.
  const auto unavailable = [&](const std::string& cause) {
    throw RunTimeError{Fault::kNoTransmitter, "cannot open " + name + ": " + cause};
  };
  const std::string& device = request.choice.device;
  // Only the first slash separates: "host:1883/living/ir" gives the address "host:1883" and the
  // topic "living/ir". Without a slash the whole text is the address and the topic stays empty,
  // which is refused below.
  const size_t slash = device.find('/');
  const std::optional<NetworkAddress> address = ParseNetworkAddress(
      std::string_view(device).substr(0, slash), request.broker_tls ? kMqttTlsPort : kMqttPort);
  const std::string topic = slash == std::string::npos ? "" : device.substr(slash + 1);
  // The whole command topic is checked, as this is what gets published; the library's check turns
  // down the wildcards + and #. Control characters are looked for separately.
  if (!address || topic.empty() ||
      mosquitto_pub_topic_check(("cmnd/" + topic + "/IRsend").c_str()) != MOSQ_ERR_SUCCESS ||
      std::any_of(topic.begin(), topic.end(),
                  [](unsigned char c) { return c < 0x20 || c == 0x7f; })) {
    unavailable("\"" + device +
                "\" is no broker and gateway topic (HOST/TOPIC or HOST:PORT/TOPIC, the topic "
                "without + or #)");
  }
  // Settled before any connection is made. The refusal is a whole message of its own, so it does
  // not go through `unavailable`.
  if (const std::optional<std::string> refusal = CarrierRefusal(request)) {
    throw RunTimeError{Fault::kNoTransmitter, *refusal};
  }
  static std::once_flag library;
  // The library's global set-up may run once per process however many transmitters are opened,
  // also from several threads.
  std::call_once(library, [] { mosquitto_lib_init(); });

  // From here on each throw destroys the object, and its destructor disconnects and frees the
  // client.
  std::unique_ptr<MqttTransmitter> transmitter(new MqttTransmitter(request, topic, waits));
  MqttTransmitter& self = *transmitter;
  // Without a password there is nothing to keep out of a core dump, so the guard stays unset.
  if (!request.broker_password.empty()) self.kept_out_.emplace();
  // A null id makes the library choose a random one, which it allows only with a clean session
  // (`true`). &self comes back to each callback as `me`; it stays valid after the return, since
  // only the unique_ptr moves and not the object.
  self.client_ = mosquitto_new(nullptr, true, &self);
  if (self.client_ == nullptr) unavailable("no MQTT client: " + ErrnoText(errno));
  // The callbacks capture nothing, as the C library takes plain function pointers. They only
  // record what happened; the conditions given to LoopUntil read it.
  mosquitto_connect_callback_set(self.client_, [](mosquitto*, void* me, int code) {
    static_cast<MqttTransmitter*>(me)->connack_ = code;
  });
  mosquitto_disconnect_callback_set(self.client_, [](mosquitto*, void* me, int) {
    static_cast<MqttTransmitter*>(me)->disconnected_ = true;
  });
  mosquitto_subscribe_callback_set(self.client_, [](mosquitto*, void* me, int, int, const int*) {
    static_cast<MqttTransmitter*>(me)->subscribed_ = true;
  });
  mosquitto_message_callback_set(
      self.client_, [](mosquitto*, void* me, const mosquitto_message* message) {
        auto& self = *static_cast<MqttTransmitter*>(me);
        // The payload has a length but no terminating null, and the library frees the message
        // after the callback, so it is copied here.
        const std::string payload(static_cast<const char*>(message->payload),
                                  static_cast<size_t>(std::max(message->payloadlen, 0)));
        // Two topics are subscribed to, so what is not the last word under tele/ is a result under
        // stat/. Of last words only the latest counts; results are all kept until Command clears
        // them.
        if (std::string_view(message->topic).starts_with("tele/")) {
          self.last_word_ = payload;
        } else {
          self.results_.push_back(payload);
        }
      });
  if (!request.broker_user.empty()) {
    mosquitto_username_pw_set(
        self.client_, request.broker_user.c_str(),
        request.broker_password.empty() ? nullptr : request.broker_password.c_str());
  }
  const std::string broker = "its broker " + NetworkAddressText(*address, 0);
  if (request.broker_tls) {
    // Sets only the directory of authorities: the broker's certificate is checked against those of
    // the system, and the client shows none of its own.
    const int tls = mosquitto_tls_set(
        self.client_, nullptr, std::string(kSystemAuthorities).c_str(), nullptr, nullptr, nullptr);
    if (tls != MOSQ_ERR_SUCCESS) unavailable("no TLS for " + broker + ": " + ClientError(tls));
  }
  // This only starts the connection; the broker's CONNACK is read in LoopUntil below.
  const int connecting = mosquitto_connect_async(self.client_, address->host.c_str(), address->port,
                                                 kKeepAliveSeconds);
  if (connecting != MOSQ_ERR_SUCCESS) {
    unavailable("cannot connect to " + broker + ": " + ClientError(connecting) +
                " (is the broker running, and is that its address?)");
  }
  const auto connect_deadline = std::chrono::steady_clock::now() + waits.connect;
  std::string lost = self.LoopUntil(connect_deadline, [&] { return self.connack_ >= 0; });
  // Comes before `lost`, because a broker that refuses also drops the connection, and its code
  // tells the cause better than the loss does.
  if (self.connack_ > 0) unavailable(ConnackCause(self.connack_, !request.broker_user.empty()));
  if (!lost.empty()) {
    unavailable("cannot connect to " + broker + ": " + lost +
                (request.broker_tls ? " (does it take TLS on that port, with a certificate the "
                                      "system trusts?)"
                                    : " (is the broker running, and is that its address?)"));
  }
  if (self.connack_ < 0) {
    unavailable(broker + " does not answer within " + std::to_string(waits.connect.count()) +
                " ms");
  }
  if (self.connack_ != 0) unavailable(ConnackCause(self.connack_, !request.broker_user.empty()));

  // The subscription must stand before the first command goes out, or a quick answer could pass
  // unheard.
  const std::string result_topic = "stat/" + topic + "/RESULT";
  const std::string last_word_topic = "tele/" + topic + "/LWT";
  char* topics[] = {const_cast<char*>(result_topic.c_str()),
                    const_cast<char*>(last_word_topic.c_str())};
  // One request carries both topics at QoS 1, so a single callback confirms them. The const_cast
  // only suits the C signature.
  const int subscribing =
      mosquitto_subscribe_multiple(self.client_, nullptr, 2, topics, 1, 0, nullptr);
  if (subscribing != MOSQ_ERR_SUCCESS) unavailable(broker + ": " + ClientError(subscribing));
  // Counts on from the connect deadline: with the default waits, connecting and subscribing
  // together may take 3000 + 2000 ms.
  lost = self.LoopUntil(connect_deadline + waits.answer, [&] { return self.subscribed_; });
  if (!lost.empty() || !self.subscribed_) {
    unavailable(broker + " takes no subscription to " + result_topic +
                (lost.empty() ? "" : ": " + lost));
  }
  // IRsend without a code sends nothing; a firmware without infrared does not know it.
  const std::optional<std::string> reply = self.Command("", waits.answer);
  // Command gives nullopt for a lost broker as well as for silence, so the loss is ruled out
  // first.
  if (self.disconnected_) unavailable(broker + " closed the connection");
  if (!reply) {
    // The last word is consulted only when no answer came, so an outdated "Offline" kept by the
    // broker cannot shut out a gateway that does answer.
    if (self.last_word_ && TasmotaAnswerSays(*self.last_word_, "offline")) {
      unavailable("it is offline: its last word on " + last_word_topic + " is \"" +
                  self.Shown(*self.last_word_) + "\" (is it on, and on the network?)");
    }
    unavailable("no gateway answers on topic " + topic + " within " +
                std::to_string(waits.answer.count()) +
                " ms (is it on, connected to this broker, and is its Topic " + topic + "?)");
  }
  if (TasmotaAnswerSays(*reply, "\"command\":\"unknown\"")) {
    unavailable(
        "it knows no IRsend: it needs a firmware with infrared (tasmota-ir) and a pin set to "
        "IRsend for its LED (Configuration, Module)");
  }
  return transmitter;
}

std::optional<std::string> MqttTransmitter::Command(const std::string& payload,
                                                    std::chrono::milliseconds answer) {
  // Drops earlier results, so that a late answer to the command before is not taken for this
  // one's.
  results_.clear();
  const std::string command_topic = "cmnd/" + topic_ + "/IRsend";
  // Sent at QoS 1 and not retained: a retained command would be handed to the gateway again
  // whenever it subscribes.
  const int published =
      mosquitto_publish(client_, nullptr, command_topic.c_str(), static_cast<int>(payload.size()),
                        payload.data(), 1, false);
  if (published != MOSQ_ERR_SUCCESS) {
    disconnected_ = true;
    return std::nullopt;
  }
  // The topic of results carries those of every command the gateway is given, by anyone: only
  // an answer to IRsend, or the firmware's word that it knows none, answers this one.
  const auto answer_of_ours = [&]() -> std::optional<std::string> {
    for (const std::string& result : results_) {
      if (TasmotaAnswerSays(result, "\"irsend\":") ||
          TasmotaAnswerSays(result, "\"command\":\"unknown\""))
        return result;
    }
    return std::nullopt;
  };
  // The returned text is dropped, since a loss is already noted in disconnected_. Searching again
  // afterwards still finds an answer that arrived just before the connection broke.
  LoopUntil(std::chrono::steady_clock::now() + answer, [&] { return answer_of_ours(); });
  return answer_of_ours();
}

void MqttTransmitter::Send(std::span<const uint32_t> durations, uint32_t space_after) {
  // Taken before publishing, so the time spent waiting for the answer counts towards the code's
  // length in WaitOutCode.
  const int64_t start_ns = MonotonicClock::ReadNanoseconds();
  // The int64_t start value makes the sum 64 bits wide; with a plain 0 it would be added up in
  // int.
  const int64_t length_us = std::accumulate(durations.begin(), durations.end(), int64_t{0});
  const auto refused = [&](const std::string& cause) {
    throw RunTimeError{Fault::kTransmitterFailed, name_ + " " + cause};
  };
  // Here it is certain that nothing went out, unlike the loss reported below, where the gateway
  // may already have the code.
  if (disconnected_) refused("lost its broker before a code: it was not sent");
  // The gateway answers when it has sent the code; the command is "IRsend <carrier>,<raw>".
  const std::string command = TasmotaIrSend(durations, carrier_hz_);
  // The topic already names IRsend, so only what follows the first space is the payload. The
  // answer comes after the code has been sent, so its length is added to the wait: 4200 us add 4
  // ms, giving 2004 ms with the default.
  const std::optional<std::string> reply =
      Command(command.substr(command.find(' ') + 1),
              waits_.answer + std::chrono::milliseconds(length_us / 1000));
  if (!reply) {
    refused(std::string(disconnected_ ? "lost its broker while it was sent a code"
                                      : "did not answer a code within " +
                                            std::to_string(waits_.answer.count()) + " ms") +
            "; it may or may not have sent it, so it was not sent again");
  }
  // Any answer but "done" counts as a refusal and is quoted through Shown, since the text comes
  // from the network.
  if (!TasmotaAnswerSays(*reply, "\"irsend\":\"done\""))
    refused("refused a code: " + Shown(*reply));
  WaitOutCode(start_ns, length_us, space_after);
}

}  // namespace corvane
