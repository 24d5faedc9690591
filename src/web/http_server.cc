// SPDX-License-Identifier: MIT
#include "web/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <microhttpd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>

namespace corvane::web {
namespace {

using Clock = std::chrono::steady_clock;

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

/// A request while it arrives: its head as read, and its body so far.
struct Pending {
  HttpRequest request;
  // Set once the body would pass the limit. The rest is still taken in and dropped, so that the
  // client can be answered with 413.
  bool too_large = false;
};

/// A streamed answer: what the stream gave and has not been sent yet.
struct Stream {
  std::function<std::string()> next;
  std::function<void()> ended;
  std::string piece;
  // Never more than piece.size(); when equal, the piece is used up and ReadStream asks for the
  // next.
  size_t sent = 0;
};

MHD_Result Collect(void* map, MHD_ValueKind, const char* key, const char* value) {
  auto& values = *static_cast<std::map<std::string, std::string>*>(map);
  // A parameter without "=" comes with a null value and is kept as an empty one. When a name is
  // repeated, the last value stays.
  values[key] = value ? value : "";
  return MHD_YES;
}

MHD_Result CollectHeader(void* map, MHD_ValueKind, const char* key, const char* value) {
  auto& values = *static_cast<std::map<std::string, std::string>*>(map);
  // Header names are case-insensitive in HTTP, so they are stored in lower case, and Header() must
  // be asked in lower case too.
  values[Lower(key)] = value ? value : "";
  return MHD_YES;
}

ssize_t ReadStream(void* cls, uint64_t, char* buffer, size_t most) {
  Stream& stream = *static_cast<Stream*>(cls);
  if (stream.sent == stream.piece.size()) {
    // `next` may block, since each connection has its own thread, and must not return an empty
    // piece while more is to come: that ends the stream. A piece of 40000 bytes read through a
    // buffer of 16384 goes out as 16384, 16384 and 7232.
    stream.piece = stream.next();
    stream.sent = 0;
    if (stream.piece.empty()) return MHD_CONTENT_READER_END_OF_STREAM;
  }
  const size_t length = std::min(most, stream.piece.size() - stream.sent);
  std::memcpy(buffer, stream.piece.data() + stream.sent, length);
  stream.sent += length;
  return static_cast<ssize_t>(length);
}

void EndStream(void* cls) {
  // Takes back the ownership that MakeResponse released, so the stream is freed here after `ended`
  // has run.
  std::unique_ptr<Stream> stream(static_cast<Stream*>(cls));
  if (stream->ended) stream->ended();
}

MHD_Response* MakeResponse(HttpResponse& answer) {
  if (!answer.next) {
    // The body must be copied: `answer` is a local of Access and is gone before the response has
    // been sent.
    return MHD_create_response_from_buffer(answer.body.size(), answer.body.data(),
                                           MHD_RESPMEM_MUST_COPY);
  }
  auto stream = std::make_unique<Stream>();
  stream->next = std::move(answer.next);
  stream->ended = std::move(answer.ended);
  answer.ended = nullptr;
  MHD_Response* response = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 16 * 1024,
                                                             &ReadStream, stream.get(), &EndStream);
  // From here libmicrohttpd owns the stream and gives it to EndStream when the response is freed.
  if (response) stream.release();
  return response;
}

}  // namespace

std::string HttpRequest::Header(const std::string& name) const {
  const auto found = headers.find(name);
  return found == headers.end() ? std::string() : found->second;
}

std::string HttpRequest::Param(const std::string& name) const {
  const auto found = params.find(name);
  return found == params.end() ? std::string() : found->second;
}

/// libmicrohttpd's calls into the server.
struct HttpCallbacks {
  static MHD_Result Access(void* cls, MHD_Connection* connection, const char* url,
                           const char* method, const char*, const char* upload, size_t* upload_size,
                           void** context) {
    HttpServer& server = *static_cast<HttpServer*>(cls);
    // libmicrohttpd calls this several times for one request: first with the head and a null
    // context, then with each part of the body, last with an upload size of 0. Returning MHD_YES
    // without a response asks it to go on reading.
    if (*context == nullptr) {
      auto pending = std::make_unique<Pending>();
      pending->request.method = method;
      pending->request.path = url;
      MHD_get_connection_values(connection, MHD_HEADER_KIND, &CollectHeader,
                                &pending->request.headers);
      MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, &Collect,
                                &pending->request.params);
      *context = pending.release();
      return MHD_YES;
    }
    Pending& pending = *static_cast<Pending*>(*context);
    if (*upload_size > 0) {
      // A body of exactly most_body bytes still passes. Either way the upload size is set to 0
      // afterwards, which tells libmicrohttpd that the part was taken.
      if (pending.request.body.size() + *upload_size > server.limits_.most_body) {
        pending.too_large = true;
      } else {
        pending.request.body.append(upload, *upload_size);
      }
      *upload_size = 0;
      return MHD_YES;
    }
    {
      // The request is all here: the rest is the answer's, which has no deadline.
      const std::lock_guard lock(server.mutex_);
      server.reading_.erase(connection);
    }
    HttpResponse answer;
    if (pending.too_large) {
      answer.status = 413;
      answer.SetContent("the request is too large\n", "text/plain; charset=utf-8");
    } else {
      // Runs on the connection's own thread with mutex_ released, so the handler can be entered by
      // several requests at once and has to guard what they share.
      server.handle_(pending.request, answer);
    }
    MHD_Response* response = MakeResponse(answer);
    if (response == nullptr) {
      if (answer.ended) answer.ended();
      return MHD_NO;
    }
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, answer.type.c_str());
    // One request per connection: the deadline is set only when a connection starts, so a second
    // request on it would have none.
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    for (const auto& [name, value] : answer.headers) {
      MHD_add_response_header(response, name.c_str(), value.c_str());
    }
    const MHD_Result queued =
        MHD_queue_response(connection, static_cast<unsigned>(answer.status), response);
    // Gives up only this function's reference; a queued response lives on until it has been sent.
    MHD_destroy_response(response);
    return queued;
  }

  static void Notify(void* cls, MHD_Connection* connection, void**,
                     MHD_ConnectionNotificationCode code) {
    HttpServer& server = *static_cast<HttpServer*>(cls);
    const std::lock_guard lock(server.mutex_);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      const MHD_ConnectionInfo* info =
          MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
      if (info) {
        server.reading_[connection] = {info->connect_fd,
                                       Clock::now() + server.limits_.request_deadline};
      }
    } else {
      // Called before the descriptor is closed, so the watcher never touches a reused one.
      server.reading_.erase(connection);
    }
    // Wakes the watcher, so that a new deadline nearer than the one it sleeps towards is taken
    // into account.
    server.changed_.notify_all();
  }

  static void Completed(void*, MHD_Connection*, void** context, MHD_RequestTerminationCode) {
    // Frees what the first call of Access released into the context, also for a request broken off
    // halfway. Deleting null does nothing.
    delete static_cast<Pending*>(*context);
    *context = nullptr;
  }
};

HttpServer::HttpServer(HttpLimits limits, Handler handle)
    : limits_(limits), handle_(std::move(handle)) {}

HttpServer::~HttpServer() {
  Stop();
}

bool HttpServer::Start(const std::string& address, uint16_t port, std::string& error) {
  sockaddr_storage storage{};
  unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_THREAD_PER_CONNECTION;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
  // Only numeric addresses are taken, IPv4 tried first; a name such as "localhost" is refused, not
  // resolved.
  if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
  } else if (inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    flags |= MHD_USE_IPv6;
  } else {
    error = "no address: " + address;
    return false;
  }
  // Cleared so that an old error is not reported as the reason. If the start fails and leaves
  // errno at 0, the message falls back to EADDRINUSE.
  errno = 0;
  daemon_ = MHD_start_daemon(
      flags, port, nullptr, nullptr, &HttpCallbacks::Access, this, MHD_OPTION_SOCK_ADDR, &storage,
      MHD_OPTION_CONNECTION_TIMEOUT, limits_.idle_seconds, MHD_OPTION_PER_IP_CONNECTION_LIMIT,
      limits_.per_address, MHD_OPTION_CONNECTION_LIMIT, limits_.connections,
      MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<size_t>(64 * 1024),
      MHD_OPTION_NOTIFY_CONNECTION, &HttpCallbacks::Notify, this, MHD_OPTION_NOTIFY_COMPLETED,
      &HttpCallbacks::Completed, this, MHD_OPTION_END);
  if (daemon_ == nullptr) {
    error = std::strerror(errno ? errno : EADDRINUSE);
    return false;
  }
  const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
  // With port 0 the system picks a free one, so the real port is asked for.
  port_ = info ? info->port : port;
  watcher_ = std::thread([this] { Watch(); });
  return true;
}

void HttpServer::Stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  // The watcher ends before the daemon closes its connections. mutex_ must not be held over either
  // wait, because Watch and Notify both need it. A second call, as from the destructor, finds
  // nothing to join or stop.
  if (watcher_.joinable()) watcher_.join();
  if (daemon_) MHD_stop_daemon(daemon_);
  daemon_ = nullptr;
}

void HttpServer::Watch() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    const Clock::time_point now = Clock::now();
    // Sleeps a second at most, or until the nearest deadline: with one 400 ms away, `next` is 400
    // ms from now.
    Clock::time_point next = now + std::chrono::seconds(1);
    for (auto entry = reading_.begin(); entry != reading_.end();) {
      const auto [fd, deadline] = entry->second;
      if (deadline <= now) {
        // The connection's thread then reads the end and closes it.
        ::shutdown(fd, SHUT_RDWR);
        // Only shut down, not closed, as the descriptor belongs to libmicrohttpd; taking the entry
        // out keeps it from being shut down again.
        entry = reading_.erase(entry);
      } else {
        next = std::min(next, deadline);
        ++entry;
      }
    }
    // Releases mutex_ while waiting, which lets Notify and Access change reading_. A wakeup
    // without cause just means one more pass.
    changed_.wait_until(lock, next);
  }
}

}  // namespace corvane::web
