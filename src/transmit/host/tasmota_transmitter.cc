// SPDX-License-Identifier: MIT
#include "transmit/host/tasmota_transmitter.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <thread>

#include "platform/host/code_wait.h"
#include "platform/host/monotonic_clock.h"
#include "platform/host/termination_signal.h"
#include "platform/program_exit.h"
#include "transmit/host/tasmota_command.h"
#include "transmit/ir_blaster_codes.h"

namespace corvane {

namespace {

constexpr int kUnauthorized = 401;
constexpr size_t kLongestShownAnswer = 200;
/// The firmware answers a command with a line of JSON of some tens of bytes; an answer longer
/// than this is none of its, and is not read on.
constexpr size_t kLongestAnswer = 4096;
/// How often a wait for the device looks whether an ending signal came.
constexpr std::chrono::milliseconds kSignalLook{50};
/// How long an exchange given up has to end before it is left to end on its own.
constexpr std::chrono::milliseconds kGivenUp{200};
constexpr char kHidden[] = "********";

using Clock = std::chrono::steady_clock;

/// Every `secret` in `text` made kHidden.
void Hide(std::string& text, const std::string& secret) {
  if (secret.empty()) return;
  for (size_t at = text.find(secret); at != std::string::npos;
       at = text.find(secret, at + sizeof kHidden - 1)) {
    text.replace(at, secret.size(), kHidden);
  }
}

/// "password=" and what follows it up to the next parameter made "password=********", however
/// the device wrote the value again.
void HidePasswordParameter(std::string& text) {
  constexpr std::string_view kKey = "password=";
  for (size_t at = text.find(kKey); at != std::string::npos; at = text.find(kKey, at + 1)) {
    const size_t value = at + kKey.size();
    size_t end = value;
    while (end < text.size() &&
           std::string_view("&\" \t\r\n").find(text[end]) == std::string_view::npos) {
      ++end;
    }
    text.replace(value, end - value, kHidden);
  }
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
  return has_password ? "refused the user and password of TasmotaUser and TasmotaPassword"
                      : "asks for a password: set TasmotaPassword (and TasmotaUser, when it is "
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
      ParseNetworkAddress(request.choice.device, request.choice.row->network_port);
  if (!address) {
    unavailable("\"" + request.choice.device + "\" is no network address (HOST or HOST:PORT)");
  }
  if (const std::optional<std::string> refusal = CarrierRefusal(request)) {
    throw RunTimeError{Fault::kNoTransmitter, *refusal};
  }
  std::unique_ptr<TasmotaTransmitter> transmitter(new TasmotaTransmitter(request, *address, waits));
  // IRsend without a code sends nothing; a firmware without infrared does not know it.
  const Reply reply = transmitter->Command("IRsend", waits.answer);
  if (reply.stopped) unavailable("the run was stopped while it was asked");
  if (!reply.error.empty()) unavailable(reply.error);
  if (const auto problem = CredentialProblem(reply, !request.password.empty())) {
    unavailable("it " + *problem);
  }
  if (reply.status != 200) {
    unavailable("it answered HTTP " + std::to_string(reply.status) + ": is it a Tasmota device?");
  }
  if (TasmotaAnswerSays(reply.body, "\"command\":\"unknown\"")) {
    unavailable(
        "it knows no IRsend: it needs a firmware with infrared (tasmota-ir) and a pin "
        "set to IRsend for its LED (Configuration, Module)");
  }
  return transmitter;
}

TasmotaTransmitter::Reply TasmotaTransmitter::Command(const std::string& command,
                                                      std::chrono::milliseconds answer) const {
  // Asked on a thread of its own, which the wait here may give up: the client's own timeouts
  // bound each read, not the exchange, and a device may answer a byte a second.
  struct Exchange {
    Exchange(const NetworkAddress& address) : client(address.host, address.port) {}
    httplib::Client client;
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    Reply reply;
  };
  const auto exchange = std::make_shared<Exchange>(address_);
  exchange->client.set_connection_timeout(waits_.connect);
  exchange->client.set_read_timeout(answer);
  exchange->client.set_write_timeout(answer);
  httplib::Params params{{"cmnd", command}};
  if (!password_.empty()) {
    params.emplace("user", user_);
    params.emplace("password", password_);
  }
  const std::string path = httplib::append_query_params("/cm", params);
  const std::chrono::milliseconds connect = waits_.connect;
  std::thread asker([exchange, path, connect] {
    const SignalsBlocked blocked;  // the signals are the waiting thread's to see
    Reply reply;
    bool too_long = false;
    const httplib::Result result = exchange->client.Get(
        path, httplib::Headers{},
        [&](const httplib::Response& response) {
          reply.status = response.status;
          return true;
        },
        [&](const char* data, size_t length) {
          too_long = reply.body.size() + length > kLongestAnswer;
          if (!too_long) reply.body.append(data, length);
          return !too_long;
        });
    if (too_long) {
      reply = {0, "",
               "its answer is longer than an answer to a command can be (over " +
                   std::to_string(kLongestAnswer) + " bytes): is it a Tasmota device?"};
    } else if (!result) {
      const bool reached = result.error() != httplib::Error::Connection &&
                           result.error() != httplib::Error::ConnectionTimeout;
      reply = {0, "", ConnectionCause(result.error(), connect), false, reached};
    }
    std::lock_guard lock(exchange->mutex);
    exchange->reply = std::move(reply);
    exchange->done = true;
    exchange->answered.notify_all();
  });
  const auto whole = waits_.connect + answer;
  const Clock::time_point deadline = Clock::now() + whole;
  std::unique_lock lock(exchange->mutex);
  bool stopped = false;
  while (!exchange->done && !(stopped = EndingSignalPending()) && Clock::now() < deadline) {
    exchange->answered.wait_for(lock,
                                std::min<Clock::duration>(kSignalLook, deadline - Clock::now()));
  }
  if (exchange->done) {
    lock.unlock();
    asker.join();
    return exchange->reply;
  }
  exchange->client.stop();
  const bool ended = exchange->answered.wait_for(lock, kGivenUp, [&] { return exchange->done; });
  lock.unlock();
  // A connection still being made cannot be cut short: that thread ends on its own, and owns
  // what it uses.
  ended ? asker.join() : asker.detach();
  if (stopped) return {0, "", "the run was stopped while it answered", true};
  return {0, "",
          "it did not answer within " + std::to_string(whole.count()) + " ms (" +
              std::to_string(waits_.connect.count()) + " ms to connect and " +
              std::to_string(answer.count()) + " ms for its answer)"};
}

std::string TasmotaTransmitter::WithoutSecret(std::string text) const {
  // As the request carried it, and with a space as '+' as a form has it.
  const std::string encoded =
      httplib::append_query_params("", {{"p", password_}}).substr(std::size("?p=") - 1);
  Hide(text, password_);
  Hide(text, encoded);
  std::string plus;
  for (size_t at = 0; at < encoded.size(); ++at) {
    const bool space = encoded.compare(at, 3, "%20") == 0;
    plus += space ? '+' : encoded[at];
    if (space) at += 2;
  }
  Hide(text, plus);
  HidePasswordParameter(text);
  return text;
}

void TasmotaTransmitter::Send(std::span<const uint32_t> durations, uint32_t space_after) {
  const int64_t start_ns = MonotonicClock::ReadNanoseconds();
  const int64_t length_us = std::accumulate(durations.begin(), durations.end(), int64_t{0});
  const auto refused = [&](const std::string& cause, bool in_doubt = false) {
    throw RunTimeError{Fault::kTransmitterFailed, name_ + " " + cause, in_doubt};
  };
  // The device answers when it has sent the code.
  const Reply reply = Command(TasmotaIrSend(durations, carrier_hz_),
                              waits_.answer + std::chrono::milliseconds(length_us / 1000));
  if (!reply.error.empty() && !reply.reached) {
    refused("could not be sent a code: " + reply.error + "; the code did not go out");
  }
  if (!reply.error.empty()) {
    refused("did not take a code: " + reply.error +
                "; it may or may not have sent it, so it was not sent again",
            true);
  }
  if (const auto problem = CredentialProblem(reply, !password_.empty())) refused(*problem);
  if (reply.status != 200 || !TasmotaAnswerSays(reply.body, "\"irsend\":\"done\"")) {
    refused("refused a code: HTTP " + std::to_string(reply.status) + ", " +
            Shown(WithoutSecret(reply.body)));
  }
  WaitOutCode(start_ns, length_us, space_after);
}

}  // namespace corvane
