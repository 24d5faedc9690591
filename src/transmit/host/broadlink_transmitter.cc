// SPDX-License-Identifier: MIT
#include "transmit/host/broadlink_transmitter.h"

#include <netinet/in.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <numeric>
#include <optional>
#include <vector>

#include "platform/host/code_wait.h"
#include "platform/host/monotonic_clock.h"
#include "platform/program_exit.h"
#include "platform/program_voice.h"
#include "transmit/ir_blaster_codes.h"
#include "transmit/network_address.h"

namespace corvane {

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Unavailable(const std::string& name, const std::string& cause) {
  throw RunTimeError{Fault::kNoTransmitter, "cannot open " + name + ": " + cause};
}

std::string Seconds(std::chrono::milliseconds wait) {
  const auto ms = wait.count();
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

/// A device that answered, where it answered from and what it said of itself.
struct Found {
  SocketAddress from;
  broadlink::DeviceInfo info;
};

/// The address as a setting names it: "192.168.1.5", "127.0.0.1:8080".
std::string AddressText(const SocketAddress& address) {
  const std::string text = address.Text();
  const size_t colon = text.rfind(':');
  const std::string port = text.substr(colon + 1);
  std::string host = text.substr(0, colon);
  if (host.starts_with('[')) host = host.substr(1, host.size() - 2);
  return NetworkAddressText({host, static_cast<uint16_t>(std::stoi(port))}, broadlink::kPort);
}

/// The IPv4 address of this computer that reaches `to`, for the search packet: where the
/// device may answer. Zeros when there is none (an IPv6 peer).
std::array<uint8_t, 4> LocalIpFor(const SocketAddress& to) {
  std::array<uint8_t, 4> ip{};
  std::string error;
  std::optional<UdpSocket> probe = UdpSocket::Open(to.storage.ss_family, true, error);
  if (to.storage.ss_family != AF_INET || !probe || !probe->Connect(to, error)) return ip;
  if (const std::optional<SocketAddress> local = probe->Local()) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&local->storage);
    std::memcpy(ip.data(), &in->sin_addr, ip.size());
  }
  return ip;
}

std::vector<uint8_t> SearchPacketFor(const UdpSocket& socket, const SocketAddress& to) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  uint16_t port = 0;
  if (const std::optional<SocketAddress> self = socket.Local()) {
    port = ntohs(reinterpret_cast<const sockaddr_in*>(&self->storage)->sin_port);
  }
  return broadlink::SearchPacket(local, local.tm_gmtoff, LocalIpFor(to), port);
}

/// "0x6539".
std::string TypeText(uint16_t type) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04x", type);
  return text;
}

std::string Described(const Found& found) {
  std::string text = "at " + AddressText(found.from) + " (";
  if (!found.info.name.empty()) text += "\"" + found.info.name + "\", ";
  return text + "type " + TypeText(found.info.type) + (found.info.locked ? ", locked" : "") + ")";
}

/// The search's answers that come until `deadline`, each device once; only the first from `only`
/// when that is given (a search of one device at its address). What came back that is no answer
/// is told in `ignored`, the first of it.
std::vector<Found> Collect(UdpSocket& socket, Clock::time_point deadline, const SocketAddress* only,
                           std::string& ignored, std::string& error) {
  std::vector<Found> found;
  while (std::optional<Datagram> datagram = socket.Receive(deadline, error)) {
    const std::string from = datagram->from.Text();
    std::string problem;
    const std::optional<broadlink::DeviceInfo> info =
        broadlink::ParseSearchAnswer(datagram->bytes, problem);
    if (only && from != only->Text()) problem = "a reply from " + from + ", not the address asked";
    if (!problem.empty()) {
      if (ignored.empty()) ignored = problem;
      continue;
    }
    bool known = false;
    for (const Found& f : found) known = known || f.from.Text() == from;
    if (!known) found.push_back({datagram->from, *info});
    if (only) break;
  }
  return found;
}

/// The device at `device` ("HOST" or "HOST:PORT"), asked by a search sent to it alone, and a
/// socket that hears it alone.
std::pair<UdpSocket, Found> AtAddress(const std::string& device, const std::string& name,
                                      const BroadlinkTransmitter::Waits& waits) {
  const std::optional<NetworkAddress> address = ParseNetworkAddress(device, broadlink::kPort);
  if (!address) Unavailable(name, "\"" + device + "\" is no network address (HOST or HOST:PORT)");
  std::string error;
  const std::optional<SocketAddress> peer = ResolveDatagram(*address, error);
  if (!peer) Unavailable(name, error);
  // Not connected until it answers, so that what comes back from elsewhere can be told.
  std::optional<UdpSocket> socket = UdpSocket::Open(peer->storage.ss_family, false, error);
  if (!socket || !socket->HearErrors(error)) Unavailable(name, error);
  const std::vector<uint8_t> search = SearchPacketFor(*socket, *peer);
  std::string ignored;
  for (int attempt = 0; attempt < waits.tries; ++attempt) {
    if (!socket->Send(search, &*peer, error)) Unavailable(name, error);
    const std::vector<Found> found =
        Collect(*socket, Clock::now() + waits.answer, &*peer, ignored, error);
    if (!found.empty()) {
      if (!socket->Connect(*peer, error)) Unavailable(name, error);
      return {std::move(*socket), found.front()};
    }
    if (!error.empty())
      Unavailable(name, "nothing answers there (" + error + "): is that its address?");
  }
  const std::string asked =
      "asked " + std::to_string(waits.tries) + " times, " + Seconds(waits.answer) + " each";
  if (!ignored.empty()) {
    Unavailable(name, "it does not answer as a Broadlink device does (" + asked + "): only " +
                          ignored + " came back");
  }
  Unavailable(name, "it does not answer (" + asked + "): is it on, and is that its address?");
}

/// The one device that answers a search sent to `discovery`, each device that answers named on
/// `notices`, and a socket that hears it alone.
std::pair<UdpSocket, Found> BySearch(const std::string& discovery, const std::string& name,
                                     const BroadlinkTransmitter::Waits& waits,
                                     std::ostream& notices) {
  const std::optional<NetworkAddress> address = ParseNetworkAddress(discovery, broadlink::kPort);
  if (!address) Unavailable(name, "BroadlinkDiscovery \"" + discovery + "\" is no network address");
  std::string error;
  const std::optional<SocketAddress> target = ResolveDatagram(*address, error);
  if (!target) Unavailable(name, "BroadlinkDiscovery " + discovery + ": " + error);
  std::optional<UdpSocket> socket = UdpSocket::Open(target->storage.ss_family, true, error);
  if (!socket || !socket->Send(SearchPacketFor(*socket, *target), &*target, error)) {
    Unavailable(name, "cannot search at " + discovery + ": " + error);
  }
  std::string ignored;
  const std::vector<Found> found =
      Collect(*socket, Clock::now() + waits.search, nullptr, ignored, error);
  for (const Found& f : found) {
    kCorvane.Say(notices, std::string(found.size() == 1 ? "found the" : "found a") +
                              " Broadlink device " + Described(f));
  }
  if (found.empty()) {
    Unavailable(name, "none answered at " + discovery + " within " + Seconds(waits.search) +
                          (ignored.empty() ? "" : " (only " + ignored + " came back)") +
                          ": is it on, and set up on this network in the Broadlink app? Name it "
                          "with Transmitter=broadlink:HOST, or set BroadlinkDiscovery to this "
                          "network's broadcast address");
  }
  if (found.size() > 1) {
    Unavailable(name, std::to_string(found.size()) + " answered at " + discovery +
                          ": name the one aimed at the deck with Transmitter=broadlink:HOST");
  }
  kCorvane.Say(notices, "Transmitter=broadlink:" + AddressText(found.front().from) +
                            " in Corvane.ini sends through it without a search");
  if (!socket->Connect(found.front().from, error)) Unavailable(name, error);
  return {std::move(*socket), found.front()};
}

/// The device's answer to one of the packets just sent (`command` with one of `counts`): the
/// first datagram that is one whole answer to one of them, until `deadline`; every other (a late
/// answer to an earlier packet, one of another count or command) is passed over. nullopt when none
/// came, with `error` set when the socket failed.
std::optional<broadlink::Answer> AnswerTo(UdpSocket& socket, const broadlink::Key& key,
                                          uint16_t command, std::span<const uint16_t> counts,
                                          Clock::time_point deadline, std::string& error) {
  const uint16_t answer_command =
      command == broadlink::kPairCommand ? broadlink::kPairAnswer : broadlink::kDeviceAnswer;
  while (std::optional<Datagram> datagram = socket.Receive(deadline, error)) {
    std::optional<broadlink::Answer> answer = broadlink::ParseAnswer(datagram->bytes, key);
    if (!answer || answer->command != answer_command) continue;
    if (std::find(counts.begin(), counts.end(), answer->count) != counts.end()) return answer;
  }
  return std::nullopt;
}

std::string ErrorCode(int16_t error) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%04x", static_cast<uint16_t>(error));
  return "error " + std::to_string(error) + ", " + hex;
}

/// The device's own key and id, from the pairing in the protocol's key.
broadlink::Pairing Pair(UdpSocket& socket, const Found& device, const std::string& name,
                        uint16_t& count, const BroadlinkTransmitter::Waits& waits) {
  std::string error;
  // An answer to an earlier request that comes late is as good as one to the last.
  std::vector<uint16_t> asked;
  for (int attempt = 0; attempt < waits.tries; ++attempt) {
    asked.push_back(++count);
    const std::vector<uint8_t> packet =
        broadlink::CommandPacket({device.info.type, broadlink::kPairCommand, count, {}},
                                 broadlink::PairingPayload(), broadlink::kPairingKey);
    if (!socket.Send(packet, nullptr, error)) Unavailable(name, error);
    const std::optional<broadlink::Answer> answer =
        AnswerTo(socket, broadlink::kPairingKey, broadlink::kPairCommand, asked,
                 Clock::now() + waits.answer, error);
    if (!error.empty()) Unavailable(name, error);
    if (!answer) continue;
    if (answer->error != 0) {
      Unavailable(name,
                  "it refused to pair (" + ErrorCode(answer->error) + ")" +
                      (device.info.locked ? ": it is locked; unlock it in the Broadlink app" : ""));
    }
    if (const std::optional<broadlink::Pairing> pairing =
            broadlink::ParsePairing(answer->payload)) {
      return *pairing;
    }
    Unavailable(name, "its answer to the pairing holds no key");
  }
  Unavailable(name,
              "it does not answer the pairing (asked " + std::to_string(waits.tries) + " times)");
}

void TellCarrier(const std::string& name, uint16_t carrier_hz, std::ostream& notices) {
  const std::string asked = carrier_hz == 0
                                ? "unmodulated as IrCarrier=0 asks"
                                : "at IrCarrier's " + std::to_string(carrier_hz) + " Hz";
  kCorvane.Say(notices, name + " sends at its own carrier (about 38 kHz), not " + asked);
}

}  // namespace

std::unique_ptr<BroadlinkTransmitter> BroadlinkTransmitter::Open(const TransmitterRequest& request,
                                                                 std::ostream& notices,
                                                                 Waits waits) {
  const KeptOutOfCoreDumps pairing;  // the key the pairing hands out, until the object has it
  const std::string& device = request.choice.device;
  auto [socket, found] =
      device.empty() ? BySearch(request.discovery, TransmitterName(request.choice), waits, notices)
                     : AtAddress(device, TransmitterName(request.choice), waits);
  TransmitterChoice at = request.choice;
  at.device = AddressText(found.from);
  Session session{std::move(socket), TransmitterName(at), found.info.type, {}, request.choice.row};
  if (!broadlink::IsIrDevice(found.info.type)) {
    const std::string named = found.info.name.empty() ? "" : " (\"" + found.info.name + "\")";
    Unavailable(session.name, "it is a device of type " + TypeText(found.info.type) + named +
                                  ", which is no IR blaster of the RM family: name the one aimed "
                                  "at the deck");
  }
  uint16_t count = static_cast<uint16_t>(MonotonicClock::ReadNanoseconds());
  session.pairing = Pair(session.socket, found, session.name, count, waits);
  TellCarrier(session.name, request.carrier_hz, notices);
  std::unique_ptr<BroadlinkTransmitter> transmitter(
      new BroadlinkTransmitter(std::move(session), waits));
  transmitter->count_ = count;
  return transmitter;
}

BroadlinkTransmitter::~BroadlinkTransmitter() {
  broadlink::Forget(session_.pairing.key);
}

void BroadlinkTransmitter::Send(std::span<const uint32_t> durations, uint32_t space_after) {
  const int64_t start_ns = MonotonicClock::ReadNanoseconds();
  const std::vector<uint32_t> units = ToBroadlinkUnits(durations, space_after);
  const std::vector<uint32_t> played = PlayedDurations(*session_.row, durations, space_after);
  const int64_t length_us = std::accumulate(played.begin(), played.end(), int64_t{0});
  const std::vector<uint8_t> packet = broadlink::CommandPacket(
      {session_.type, broadlink::kDeviceCommand, ++count_, session_.pairing.device_id},
      broadlink::SendPayload(BroadlinkIrData(units), broadlink::TakesLengthFirst(session_.type)),
      session_.pairing.key);
  std::string error;
  bool in_doubt = false;  // the device took the datagram and did not say what it did with it
  const auto refused = [&](const std::string& cause) {
    throw RunTimeError{Fault::kTransmitterFailed, session_.name + " " + cause, in_doubt};
  };
  if (!session_.socket.Send(packet, nullptr, error)) refused("could not be sent a code: " + error);
  // The device answers when it has the code, or when it has sent it: both within its length
  // and the answer's time.
  const auto wait = waits_.answer + std::chrono::milliseconds(length_us / 1000);
  const uint16_t counts[] = {count_};
  const std::optional<broadlink::Answer> answer =
      AnswerTo(session_.socket, session_.pairing.key, broadlink::kDeviceCommand, counts,
               Clock::now() + wait, error);
  if (!error.empty()) refused("could not be sent a code: " + error);
  if (!answer) {
    in_doubt = true;
    refused(
        "did not answer a code within " +
        Seconds(std::chrono::duration_cast<std::chrono::milliseconds>(wait)) +
        ": it may or may not have sent it, so it was not sent again; is it still on the network?");
  }
  if (answer->error != 0) refused("refused a code (" + ErrorCode(answer->error) + ")");
  WaitOutCode(start_ns, length_us, space_after);
}

}  // namespace corvane
