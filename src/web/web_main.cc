// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "app/deck_list.h"
#include "charset/encoding_guess.h"
#include "cli/standard_streams.h"
#include "platform/host/termination_signal.h"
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

/// Opens `address` in the desktop's browser, as xdg-open chooses it, when there is a desktop:
/// without a shell, its output out of the way, never waited for.
void OpenOnTheDesktop(const std::string& address) {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!x11 || !*x11) && (!wayland || !*wayland)) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  char program[] = "xdg-open";
  std::string argument = address;
  char* argv[] = {program, argument.data(), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, program, &actions, nullptr, argv, environ) == 0) {
    // Reaped on a thread of its own, which keeps the ending signals blocked for the program's
    // thread: the program does not wait for the browser.
    const corvane::SignalsBlocked blocked;
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
  }
  posix_spawn_file_actions_destroy(&actions);
}

corvane::web::WebConfig ConfigOf(const corvane::web::WebOptions& options) {
  corvane::web::WebConfig config;
  config.listen_host = options.listen.host;
  config.port = options.listen.port;
  config.token = corvane::web::NewToken();
  config.music_folder = options.music.value_or(corvane::web::DefaultMusicFolder());
  config.page_folder = PageFolder();
  config.transmitters = options.transmitters;
  config.locale = corvane::LocaleInForce([](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value != nullptr ? value : "");
  });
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
  const std::vector<std::string> addresses = server.Addresses();
  corvane::web::kCorvaneWeb.Say(std::cout, "open " + addresses.front() + " in a browser" +
                                               (config.run.simulate ? " (the virtual deck)" : "") +
                                               "; Ctrl-C ends it");
  for (size_t i = 1; i < addresses.size(); ++i) {
    corvane::web::kCorvaneWeb.Say(std::cout, "or " + addresses[i]);
  }
  std::cout.flush();
  if (!options.no_browser) OpenOnTheDesktop(addresses.back());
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
