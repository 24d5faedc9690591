// SPDX-License-Identifier: MIT
#include "transmit/host/tasmota_transmitter.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <numeric>
#include <optional>

#include "platform/host/code_wait.h"
#include "platform/host/monotonic_clock.h"
#include "platform/program_exit.h"
#include "transmit/host/tasmota_command.h"
#include "transmit/ir_blaster_codes.h"

namespace corvane {

namespace {

constexpr uint16_t kHttpPort = 80;
constexpr int kUnauthorized = 401;
constexpr size_t kLongestShownAnswer = 200;

/// The answer without spaces, in lower case, to look for a JSON member in.
std::string Flattened(const std::string& body) {
  std::string flat;
  for (char c : body) {
    if (!std::isspace(static_cast<unsigned char>(c))) {
      flat += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  return flat;
}

bool Says(const std::string& body, const std::string& member) {
  return Flattened(body).find(member) != std::string::npos;
}

/// The device's answer as a message may show it: control characters made '?', cut short.
std::string Shown(const std::string& body) {
  std::string shown = body.substr(0, kLongestShownAnswer);
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return body.size() > kLongestShownAnswer ? shown + "..." : shown;
}

std::string ConnectionCause(httplib::Error error, std::chrono::milliseconds connect) {
  switch (error) {
    case httplib::Error::Connection:
      return "cannot connect to it (is it on, and is that its address?)";
    case httplib::Error::ConnectionTimeout:
      return "it does not take a connection within " + std::to_string(connect.count()) + " ms";
    case httplib::Error::Read:
      return "it did not answer in time, or the connection broke while it answered";
    case httplib::Error::Write:
      return "the connection broke while it was asked";
    default:
      return "the web request failed (" + httplib::to_string(error) + ")";
  }
}

/// Why a reply is no answer of a device that may be used, or nullopt when it is one.
std::optional<std::string> CredentialProblem(const TasmotaTransmitter::Reply& reply,
                                             bool has_password) {
  if (reply.status != kUnauthorized) return std::nullopt;
  return has_password ? "it refused the user and password of TasmotaUser and TasmotaPassword"
                      : "it asks for a password: set TasmotaPassword (and TasmotaUser, when it is "
                        "not admin) in Corvane.ini";
}

}  // namespace

TasmotaTransmitter::TasmotaTransmitter(const TransmitterRequest& request, NetworkAddress address,
                                       Waits waits)
    : address_(std::move(address)),
      name_(TransmitterName(request.choice)),
      user_(request.user),
      password_(request.password),
      carrier_hz_(request.carrier_hz),
      waits_(waits) {}

std::unique_ptr<TasmotaTransmitter> TasmotaTransmitter::Open(const TransmitterRequest& request,
                                                             Waits waits) {
  const std::string name = TransmitterName(request.choice);
  const auto unavailable = [&](const std::string& cause) {
    throw RunTimeError{Fault::kNoTransmitter, "cannot open " + name + ": " + cause};
  };
  const std::optional<NetworkAddress> address =
      ParseNetworkAddress(request.choice.device, kHttpPort);
  if (!address) {
    unavailable("\"" + request.choice.device + "\" is no network address (HOST or HOST:PORT)");
  }
  if (const std::optional<std::string> refusal = CarrierRefusal(request)) {
    throw RunTimeError{Fault::kNoTransmitter, *refusal};
  }
  std::unique_ptr<TasmotaTransmitter> transmitter(new TasmotaTransmitter(request, *address, waits));
  // IRsend without a code sends nothing; a firmware without infrared does not know it.
  const Reply reply = transmitter->Command("IRsend", waits.answer);
  if (!reply.error.empty()) unavailable(reply.error);
  if (const auto problem = CredentialProblem(reply, !request.password.empty())) {
    unavailable(*problem);
  }
  if (reply.status != 200) {
    unavailable("it answered HTTP " + std::to_string(reply.status) + ": is it a Tasmota device?");
  }
  if (Says(reply.body, "\"command\":\"unknown\"")) {
    unavailable(
        "it knows no IRsend: it needs a firmware with infrared (tasmota-ir) and a pin "
        "set to IRsend for its LED (Configuration, Module)");
  }
  return transmitter;
}

TasmotaTransmitter::Reply TasmotaTransmitter::Command(const std::string& command,
                                                      std::chrono::milliseconds answer) const {
  httplib::Client client(address_.host, address_.port);
  client.set_connection_timeout(waits_.connect);
  client.set_read_timeout(answer);
  client.set_write_timeout(answer);
  httplib::Params params{{"cmnd", command}};
  if (!password_.empty()) {
    params.emplace("user", user_);
    params.emplace("password", password_);
  }
  const httplib::Result result = client.Get("/cm", params, httplib::Headers{});
  if (!result) return {0, "", ConnectionCause(result.error(), waits_.connect)};
  return {result->status, result->body, ""};
}

void TasmotaTransmitter::Send(std::span<const uint32_t> durations, uint32_t space_after) {
  const int64_t start_ns = MonotonicClock::ReadNanoseconds();
  const int64_t length_us = std::accumulate(durations.begin(), durations.end(), int64_t{0});
  const auto refused = [&](const std::string& cause) {
    throw RunTimeError{Fault::kTransmitterFailed, name_ + " " + cause};
  };
  // The device answers when it has sent the code.
  const Reply reply = Command(TasmotaIrSend(durations, carrier_hz_),
                              waits_.answer + std::chrono::milliseconds(length_us / 1000));
  if (!reply.error.empty()) {
    refused("did not take a code: " + reply.error +
            "; it may or may not have sent it, so it was not sent again");
  }
  if (const auto problem = CredentialProblem(reply, !password_.empty())) refused(*problem);
  if (reply.status != 200 || !Says(reply.body, "\"irsend\":\"done\"")) {
    refused("refused a code: HTTP " + std::to_string(reply.status) + ", " + Shown(reply.body));
  }
  WaitOutCode(start_ns, length_us, space_after);
}

}  // namespace corvane
