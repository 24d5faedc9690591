// SPDX-License-Identifier: MIT
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "app/deck_list.h"
#include "cli/standard_streams.h"
#include "platform/program_exit.h"
#include "web/access.h"
#include "web/music_folder.h"
#include "web/web_options.h"
#include "web/web_server.h"

namespace {

/// The page's files: installed beside the program (bin/../share/corvane/web), else, for a
/// program run from its build folder, the source tree's.
std::string PageFolder() {
  char self[PATH_MAX] = {};
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length > 0) {
    const std::filesystem::path installed =
        std::filesystem::path(std::string(self, static_cast<size_t>(length))).parent_path() /
        "../share/corvane/web";
    std::error_code error;
    if (std::filesystem::exists(installed / "index.html", error)) return installed.string();
  }
  return CORVANE_WEB_SOURCE_PAGE;
}

corvane::web::WebConfig ConfigOf(const corvane::web::WebOptions& options) {
  corvane::web::WebConfig config;
  config.listen_host = options.listen.host;
  config.port = options.listen.port;
  if (!corvane::web::IsLoopback(options.listen.host)) config.token = corvane::web::NewToken();
  config.music_folder = options.music.value_or(corvane::web::DefaultMusicFolder());
  config.page_folder = PageFolder();
  config.transmitters = options.transmitters;
  config.run.simulate = options.simulate;
  config.run.speed = options.speed;
  config.run.stalls = options.stalls;
  config.run.log = &std::cerr;
  config.run.options.deck = options.deck;
  config.run.options.timing = options.timing;
  config.run.options.deck_folders = corvane::ShippedDeckFolders();
  return config;
}

int Web(const std::vector<std::string>& args) {
  const corvane::web::WebOptions options = corvane::web::ParseWebOptions(args);
  if (options.error) {
    corvane::web::WebCommandLine().TellUsageError(std::cerr, *options.error);
    return corvane::kUsageExitCode;
  }
  if (options.help) {
    std::cout << corvane::web::WebCommandLine().Help();
    return 0;
  }
  if (options.version) {
    std::cout << corvane::web::WebCommandLine().Version();
    return 0;
  }
  if (options.list_decks) {
    corvane::ListDecks(std::cout, corvane::HostDeckFolders());
    return 0;
  }
  corvane::web::WebConfig config = ConfigOf(options);
  if (options.music && !corvane::web::MusicFolder(*options.music).exists()) {
    corvane::web::kCorvaneWeb.Say(std::cerr,
                                  "the music folder " + *options.music + " is no folder");
    return 1;
  }
  // The program's own owners of the ending signals, made before any thread: a run's platform
  // takes them over while it runs, as corvane's does.
  corvane::TerminationSignal termination;
  corvane::BreakSignal break_signal;
  config.run.termination = &termination;
  config.run.break_signal = &break_signal;
  corvane::web::WebServer server(config);
  std::string error;
  if (!server.Start(error)) {
    corvane::web::kCorvaneWeb.Say(std::cerr, error);
    return 1;
  }
  corvane::web::kCorvaneWeb.Say(std::cout, "open " + server.Address() + " in a browser" +
                                               (config.run.simulate ? " (the virtual deck)" : "") +
                                               "; Ctrl-C ends it");
  return server.RunLoop(&termination, &break_signal);
}

}  // namespace

int main(int argc, char** argv) {
  corvane::OpenMissingStandardStreams();
  try {
    return Web(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::bad_alloc&) {
    corvane::web::kCorvaneWeb.Say(std::cerr, "run-time error: out of memory");
    return static_cast<int>(corvane::Fault::kOutOfMemory);
  }
}
