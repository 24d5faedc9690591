// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "charset/utf8_translit.h"
#include "platform/host/break_signal.h"
#include "platform/host/termination_signal.h"
#include "transmit/transmitters.h"
#include "web/access.h"
#include "web/http_server.h"
#include "web/music_folder.h"
#include "web/preview_worker.h"
#include "web/run_hub.h"
#include "web/web_run.h"

namespace corvane::web {

/// What corvane-web serves, and how its runs go.
struct WebConfig {
  std::string listen_host = "127.0.0.1";
  uint16_t port = 8440;  ///< 0 for any free port
  /// Required of every request of the API; a new one of 128 random bits when empty.
  std::string token;
  std::string music_folder;
  /// The folder of the page's files (index.html, app.js, style.css).
  std::string page_folder;
  /// More transmitters the page may choose (corvane-web --transmitter).
  std::vector<TransmitterChoice> transmitters;
  RunSetup run;
  /// Where the settings are looked for beside the current directory: the user's config folder
  /// of this process's environment, or one a test gives.
  SimSetup settings_environment = PassConfigFolder;
  /// The locale whose languages the guess of an imported titles file's code page prefers, as
  /// corvane's (LocaleInForce of the server's environment); none in a test that gives none.
  std::string locale;
  /// The most a request may carry: an upload of a titles file, a sheet, a playlist.
  size_t most_upload = 2 << 20;
  /// The most pages that follow the run at once.
  int most_streams = 8;
  /// What the server bears from slow or many clients.
  HttpLimits limits;
};

/// corvane-web's server: the page, its API, and the one run. Requests are answered on the
/// server's own threads, previews on the preview worker's; the runs on the thread that calls
/// RunLoop, which must be the one that gets the ending signals (the program's).
class WebServer {
 public:
  explicit WebServer(WebConfig config);
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  /// Reads the page's files, binds the address and starts the server's threads, which keep the
  /// ending signals blocked. False, with `error` set, when any of this fails.
  bool Start(std::string& error);
  uint16_t port() const { return rules_.port; }
  /// The addresses to open, with the token: the one listened on, or for a wildcard address
  /// each of the machine's own, those a phone on the network can reach first.
  std::vector<std::string> Addresses() const;
  const std::string& token() const { return rules_.token; }

  /// Sends what the pages ask for, one run at a time, until a signal noted by `termination` or
  /// `break_signal` (either may be null), or Quit, ends it; a run is stopped by such a signal as
  /// corvane is. Returns 0, or the exit code of the run a signal ended.
  int RunLoop(TerminationSignal* termination, BreakSignal* break_signal);
  /// Ends RunLoop after the run that is on, from any thread.
  void Quit();

 private:
  using Request = HttpRequest;
  using Response = HttpResponse;

  /// Admits a request and answers it by its route.
  void Handle(const Request& request, Response& response);
  /// Host, site, token and origin; true when the request may go on, otherwise `response` says
  /// why not. The page's own files need no token: the page asks for it when it has none.
  /// `page`: the request is for one of the page's files.
  bool Admit(const Request& request, Response& response, bool page) const;
  void ServePage(const Request& request, Response& response, const std::string& file);
  void State(const Request& request, Response& response);
  void Events(const Request& request, Response& response);
  void Music(const Request& request, Response& response);
  void Preview(const Request& request, Response& response);
  void Quick(const Request& request, Response& response);
  void Import(const Request& request, Response& response);
  void ImportMusic(const Request& request, Response& response);
  void TitlesFileText(const Request& request, Response& response);
  void SaveTitles(const Request& request, Response& response);
  void SaveSettings(const Request& request, Response& response);
  void Send(const Request& request, Response& response);
  void Stop(const Request& request, Response& response);
  /// Hands a send to the run loop.
  void Post(SendRequest request);
  std::optional<SendRequest> TakePosted();

  WebConfig config_;
  AccessRules rules_;
  MusicFolder music_;
  std::map<std::string, std::string> page_;
  RunHub hub_;
  WebRun run_;
  /// Made by Start, so that its thread keeps the ending signals blocked as the server's do.
  std::unique_ptr<PreviewWorker> previews_;
  /// The quick view's transliterator, one for every page, one at a time.
  std::mutex translit_mutex_;
  std::unique_ptr<Utf8Translit> translit_;
  HttpServer server_;
  std::mutex streams_mutex_;
  int streams_ = 0;
  /// The send the run loop has to do, and the descriptor that wakes it.
  std::mutex posted_mutex_;
  std::optional<SendRequest> posted_;
  bool quit_ = false;
  int wake_fd_ = -1;
};

}  // namespace corvane::web
