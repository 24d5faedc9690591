// SPDX-License-Identifier: MIT
#include "web/web_server.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "web/deck_view.h"

namespace corvane::web {
namespace {

std::string Bracketed(const std::string& host) {
  return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

void Refuse(HttpResponse& response, int status, const std::string& why) {
  response.status = status;
  response.SetContent(JsonText({{"error", why}}), "application/json");
}

bool ChangesSomething(const HttpRequest& request) {
  return request.method != "GET" && request.method != "HEAD";
}

HttpLimits LimitsOf(const WebConfig& config) {
  HttpLimits limits = config.limits;
  limits.most_body = config.most_upload;
  return limits;
}

}  // namespace

WebServer::WebServer(WebConfig config)
    : config_(std::move(config)),
      music_(config_.music_folder),
      run_(hub_, config_.run),
      server_(LimitsOf(config_), [this](const Request& q, Response& r) { Handle(q, r); }),
      wake_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  rules_.listen_host = config_.listen_host;
  rules_.port = config_.port;
  rules_.token = config_.token.empty() ? NewToken() : config_.token;
  rules_.names = MachineNames();
}

WebServer::~WebServer() {
  hub_.Close();
  server_.Stop();
  previews_.reset();
  if (wake_fd_ >= 0) ::close(wake_fd_);
}

bool WebServer::Start(std::string& error) {
  for (const char* name : {"index.html", "app.js", "style.css"}) {
    std::ifstream file(config_.page_folder + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    if (!file) {
      error = "cannot read the page's file " + config_.page_folder + "/" + name;
      return false;
    }
    page_[name] = bytes.str();
  }
  translit_ = Utf8Translit::Create(error);
  if (!translit_) return false;
  if (wake_fd_ < 0) {
    error = "cannot make the run loop's wake-up descriptor";
    return false;
  }
  // The server's threads, and every thread they start, keep the ending signals blocked, so
  // that the signals reach the program's thread and stop a run as they stop corvane.
  SignalsBlocked blocked;
  previews_ = std::make_unique<PreviewWorker>();
  std::string why;
  rules_.port = server_.Start(config_.listen_host, config_.port, why) ? server_.port() : 0;
  if (rules_.port == 0) {
    error = "cannot listen on " + Bracketed(config_.listen_host) + ":" +
            std::to_string(config_.port) + ": " + why + " (--listen chooses another address)";
    return false;
  }
  return true;
}

std::vector<std::string> WebServer::Addresses() const {
  // The token rides in the fragment, which the browser never sends: the page reads it.
  std::vector<std::string> addresses;
  const std::vector<std::string> hosts = IsWildcard(config_.listen_host)
                                             ? MachineAddresses(config_.listen_host)
                                             : std::vector<std::string>{config_.listen_host};
  for (const std::string& host : hosts) {
    addresses.push_back("http://" + Bracketed(host) + ":" + std::to_string(rules_.port) +
                        "/#token=" + rules_.token);
  }
  return addresses;
}

bool WebServer::Admit(const Request& request, Response& response, bool page) const {
  response.SetHeader("X-Content-Type-Options", "nosniff");
  response.SetHeader("Referrer-Policy", "no-referrer");
  response.SetHeader("Cache-Control", "no-store");
  const std::string host = request.Header("host");
  if (!HostAllowed(rules_, host)) {
    Refuse(response, 403, "this server does not answer to the host " + host);
    return false;
  }
  const std::string origin = request.Header("origin");
  if (!FetchAllowed(request.Header("sec-fetch-site"), request.Header("sec-fetch-mode"), page) ||
      (!origin.empty() && !OriginAllowed(origin, host))) {
    Refuse(response, 403, "only the page of this server may ask anything of it");
    return false;
  }
  if (page) return true;
  // A header of the page's requests; a query argument of its event stream, which can send none.
  const std::string given =
      request.HasParam("token") ? request.Param("token") : request.Header("x-corvane-token");
  if (!TokenMatches(rules_, given)) {
    Refuse(response, 403, "open the address corvane-web showed, with its token");
    return false;
  }
  if (ChangesSomething(request) && !OriginAllowed(origin, host)) {
    Refuse(response, 403, "only the page of this server may change anything");
    return false;
  }
  return true;
}

void WebServer::Post(SendRequest request) {
  {
    const std::lock_guard lock(posted_mutex_);
    posted_ = std::move(request);
  }
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(wake_fd_, &one, sizeof one);
}

std::optional<SendRequest> WebServer::TakePosted() {
  const std::lock_guard lock(posted_mutex_);
  std::optional<SendRequest> request = std::move(posted_);
  posted_.reset();
  return request;
}

void WebServer::Quit() {
  {
    const std::lock_guard lock(posted_mutex_);
    quit_ = true;
  }
  run_.Stop();
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(wake_fd_, &one, sizeof one);
}

int WebServer::RunLoop(TerminationSignal* termination, BreakSignal* break_signal) {
  for (;;) {
    {
      // Blocked while the flags are looked at, let through only inside ppoll: a signal in
      // between is held and ends the wait as soon as it begins.
      SignalsBlocked blocked;
      const bool ending =
          (termination && termination->pending()) || (break_signal && break_signal->pending());
      {
        const std::lock_guard lock(posted_mutex_);
        if (ending || quit_) return 0;
      }
      pollfd wake{wake_fd_, POLLIN, 0};
      ppoll(&wake, 1, nullptr, &blocked.previous());
      uint64_t count = 0;
      [[maybe_unused]] const ssize_t read = ::read(wake_fd_, &count, sizeof count);
    }
    std::optional<SendRequest> request = TakePosted();
    if (!request) continue;
    const RunEnd end = run_.Send(*request, ReadSettingsBase(config_.settings_environment));
    if (end.how == RunEnd::How::kBreak || end.how == RunEnd::How::kSignal) return end.exit_code;
  }
}

}  // namespace corvane::web
