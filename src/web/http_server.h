// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct MHD_Daemon;
struct MHD_Connection;

namespace corvane::web {

/// One request as it arrived whole: its head and its body.
struct HttpRequest {
  std::string method;
  std::string path;
  /// The header fields by their names in lower case.
  std::map<std::string, std::string> headers;
  /// The query's arguments, decoded.
  std::map<std::string, std::string> params;
  std::string body;

  /// The header field `name` (in lower case); empty when the request has none.
  std::string Header(const std::string& name) const;
  bool HasParam(const std::string& name) const { return params.count(name) > 0; }
  std::string Param(const std::string& name) const;
};

/// The answer to a request: a whole body, or a stream of text that the server asks for piece
/// by piece on the request's own thread.
struct HttpResponse {
  int status = 200;
  std::string body;
  std::string type = "text/plain; charset=utf-8";
  std::vector<std::pair<std::string, std::string>> headers;
  /// For a stream: the next piece, waiting for it as long as it likes; empty at its end.
  std::function<std::string()> next;
  /// For a stream: called once when it ends, whatever ends it.
  std::function<void()> ended;

  void SetContent(std::string text, std::string content_type) {
    body = std::move(text);
    type = std::move(content_type);
  }
  void SetHeader(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
  }
  void Redirect(const std::string& location, int code) {
    status = code;
    SetHeader("Location", location);
  }
};

/// What an HTTP server must bear from its clients.
struct HttpLimits {
  /// The most time a request's head and body may take to arrive; the connection is closed past
  /// it, however busy the client keeps it.
  std::chrono::milliseconds request_deadline{10'000};
  /// How long a connection may stay silent.
  unsigned idle_seconds = 10;
  /// The most connections at once from one address, and from all together.
  unsigned per_address = 24;
  unsigned connections = 256;
  /// The most bytes of a request's body; a larger one is answered 413.
  size_t most_body = 2 << 20;
};

/// An HTTP/1.1 server on one address with a thread of its own for every connection, so that no
/// slow or silent client holds up another's request: each request is read whole within the
/// deadline, then handed to `handle` on its connection's thread, and the connection is closed
/// after the answer. Built on GNU libmicrohttpd.
class HttpServer {
 public:
  using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;

  HttpServer(HttpLimits limits, Handler handle);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  /// Listens on `address` (an IPv4 or IPv6 address) at `port` (0: any free port) and starts
  /// the threads, which take the signal mask of the caller. False, with `error` set, when the
  /// address cannot be listened on.
  bool Start(const std::string& address, uint16_t port, std::string& error);
  /// The port listened on, once started.
  uint16_t port() const { return port_; }
  /// Closes the listening socket and every connection, waiting for their threads.
  void Stop();

 private:
  friend struct HttpCallbacks;
  /// Closes the connections whose requests are past their deadline, until Stop.
  void Watch();

  HttpLimits limits_;
  Handler handle_;
  MHD_Daemon* daemon_ = nullptr;
  uint16_t port_ = 0;
  /// The connections still reading their request: their descriptors and deadlines.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<MHD_Connection*, std::pair<int, std::chrono::steady_clock::time_point>> reading_;
  bool stopping_ = false;
  std::thread watcher_;
};

}  // namespace corvane::web
