// SPDX-License-Identifier: MIT
#pragma once

#include <httplib.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testing/loopback.h"

namespace corvane::test {

/// A Tasmota IR bridge on 127.0.0.1, as the firmware's documentation has it (the commands "with
/// web requests": /cm?cmnd=... with user= and password= when the web interface has a password;
/// the IRsend raw forms of "IRSend RAW Encoding", the compact one since 9.0.0.1): it answers
/// {"IRSend":"Done"} to a raw code it can read and keeps what it read. Its reading of the
/// command is its own, written from that documentation, and shares nothing with the sender.
class TasmotaStandIn {
 public:
  struct Options {
    std::string user = "admin";
    std::string password = "";  ///< empty: the device has none
    bool has_infrared = true;
    size_t refuses_codes_from = SIZE_MAX;
    /// A refusal names the request as it came, and its password as the device read it.
    bool refusal_echoes_request = false;
    /// Asks for a password again from this code on (its password was changed).
    size_t unauthorized_from = SIZE_MAX;
    /// Answers each code after this many bytes of spaces (a device that never stops talking).
    size_t padding = 0;
  };

  /// A raw code as the device read it.
  struct Code {
    uint32_t carrier_hz;
    std::vector<uint32_t> durations;
  };

  TasmotaStandIn() : TasmotaStandIn(Options{}) {}
  explicit TasmotaStandIn(Options options) : options_(std::move(options)) {
    server_.Get("/cm", [this](const httplib::Request& request, httplib::Response& response) {
      Answer(request, response);
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Bound, it takes connections already; stopping it needs it to be running.
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~TasmotaStandIn() {
    server_.stop();
    thread_.join();
  }

  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  std::vector<Code> codes() const {
    std::lock_guard lock(mutex_);
    return codes_;
  }
  /// Every query string the device was sent, as it came.
  std::vector<std::string> queries() const {
    std::lock_guard lock(mutex_);
    return queries_;
  }

 private:
  void Answer(const httplib::Request& request, httplib::Response& response) {
    {
      std::lock_guard lock(mutex_);
      queries_.push_back(request.target);
    }
    const bool is_code = request.get_param_value("cmnd").find(',') != std::string::npos;
    const bool changed = is_code && codes().size() >= options_.unauthorized_from;
    if (changed || (!options_.password.empty() &&
                    (request.get_param_value("user") != options_.user ||
                     request.get_param_value("password") != options_.password))) {
      response.status = 401;
      response.set_content("{\"WARNING\":\"Need user=<username>&password=<password>\"}",
                           "application/json");
      return;
    }
    const std::string command = request.get_param_value("cmnd");
    const size_t space = command.find(' ');
    std::string name = command.substr(0, space);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!options_.has_infrared || name != "irsend") return Json(response, "Command", "Unknown");
    if (space == std::string::npos) return Json(response, "IRSend", "No protocol, Bits or Data");
    Code code;
    if (!Read(command.substr(space + 1), code)) return Json(response, "IRSend", "Invalid RAW");
    size_t index;
    {
      std::lock_guard lock(mutex_);
      index = codes_.size();
      codes_.push_back(code);
    }
    if (index < options_.refuses_codes_from) {
      if (options_.padding == 0) return Json(response, "IRSend", "Done");
      response.set_content(std::string(options_.padding, ' ') + "{\"IRSend\":\"Done\"}",
                           "application/json");
      return;
    }
    if (!options_.refusal_echoes_request) return Json(response, "IRSend", "Busy");
    response.set_content("{\"IRSend\":\"Busy\",\"Request\":\"" + request.target +
                             "\",\"Password\":\"" + request.get_param_value("password") + "\"}",
                         "application/json");
  }

  static void Json(httplib::Response& response, const std::string& key, const std::string& value) {
    response.set_content("{\"" + key + "\":\"" + value + "\"}", "application/json");
  }

 public:
  /// "<frequency>,<raw>": the raw data as numbers between commas, or in the compact form, as
  /// IRsend takes it on the web and on MQTT alike.
  static bool Read(const std::string& text, Code& code) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    code.carrier_hz = static_cast<uint32_t>(std::stoul(text.substr(0, comma)));
    const std::string raw = text.substr(comma + 1);
    return raw.starts_with('+') ? ReadCompact(raw, code.durations)
                                : ReadCommas(raw, code.durations);
  }

  static bool ReadCommas(const std::string& raw, std::vector<uint32_t>& durations) {
    size_t at = 0;
    while (at < raw.size()) {
      const size_t next = raw.find(',', at);
      durations.push_back(static_cast<uint32_t>(std::stoul(raw.substr(at, next - at))));
      at = next == std::string::npos ? raw.size() : next + 1;
    }
    return !durations.empty();
  }

  /// "+8570-4240+550-1580C-510...": a new value with its sign, a value seen before as its letter
  /// (upper case high, lower case low); the levels must alternate, high first.
  static bool ReadCompact(const std::string& raw, std::vector<uint32_t>& durations) {
    std::vector<uint32_t> seen;
    size_t at = 0;
    while (at < raw.size()) {
      const char c = raw[at];
      const bool high = c == '+' || std::isupper(static_cast<unsigned char>(c));
      if (high != (durations.size() % 2 == 0)) return false;
      if (c == '+' || c == '-') {
        size_t end = at + 1;
        while (end < raw.size() && std::isdigit(static_cast<unsigned char>(raw[end]))) ++end;
        if (end == at + 1) return false;
        const auto value = static_cast<uint32_t>(std::stoul(raw.substr(at + 1, end - at - 1)));
        if (seen.size() < 26) seen.push_back(value);
        durations.push_back(value);
        at = end;
        continue;
      }
      const size_t letter = static_cast<size_t>(std::tolower(static_cast<unsigned char>(c)) - 'a');
      if (!std::isalpha(static_cast<unsigned char>(c)) || letter >= seen.size()) return false;
      durations.push_back(seen[letter]);
      ++at;
    }
    return durations.size() % 2 == 1;
  }

 private:
  Options options_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<Code> codes_;
  std::vector<std::string> queries_;
};

/// A web server on 127.0.0.1 that answers every request with `answer` (a whole HTTP response),
/// one byte at a time, `pause` apart: a device on a network so slow it is almost gone.
class TricklingWebServer {
 public:
  TricklingWebServer(std::string answer, std::chrono::milliseconds pause)
      : answer_(std::move(answer)), pause_(pause) {
    listener_ = BoundToLoopback(SOCK_STREAM, port_);
    listen(listener_, 4);
    thread_ = std::thread([this] { Serve(); });
  }
  ~TricklingWebServer() {
    stop_ = true;
    thread_.join();
    close(listener_);
  }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  void Serve() {
    while (!stop_) {
      pollfd ready{listener_, POLLIN, 0};
      if (poll(&ready, 1, 20) <= 0) continue;
      const int fd = accept(listener_, nullptr, nullptr);
      if (fd < 0) continue;
      for (size_t at = 0; at < answer_.size() && !stop_; ++at) {
        if (send(fd, &answer_[at], 1, MSG_NOSIGNAL) != 1) break;
        std::this_thread::sleep_for(pause_);
      }
      close(fd);
    }
  }

  std::string answer_;
  std::chrono::milliseconds pause_;
  int listener_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_ = false;
  std::thread thread_;
};

}  // namespace corvane::test
