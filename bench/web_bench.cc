// SPDX-License-Identifier: MIT
// What corvane-web costs on a full disc (99 tracks): a preview as the page asks for one, the
// deck view following typing (a key every 30 ms, each asking for a preview, the stale ones
// cancelled), the page's first load, and the memory of the server with a few pages following
// one run. The server runs in this process for the first three and as its own process
// (corvane-web --simulate) for the memory.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "web/web_server.h"

namespace corvane::web {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

json FullDisc() {
  json tracks = json::array();
  for (int track = 1; track <= 99; ++track) {
    const std::string title =
        "Track " + std::to_string(track) + " of a full disc, Abcdefghijklmnopq";
    tracks.push_back({{"track", track}, {"title", title.substr(0, 40)}});
  }
  return {{"title", "A disc title of forty characters, exact."}, {"tracks", tracks}};
}

/// corvane-web's server in this process, on loopback, with the virtual deck.
class Server {
 public:
  Server() {
    WebConfig config;
    config.listen_host = "127.0.0.1";
    config.port = 0;
    config.page_folder = CORVANE_WEB_SOURCE_PAGE;
    config.run.simulate = true;
    config.run.speed = 0;
    config.settings_environment = [](Simulation&) {};
    server_ = std::make_unique<WebServer>(config);
    std::string error;
    if (!server_->Start(error)) std::fprintf(stderr, "web_bench: %s\n", error.c_str());
  }
  httplib::Client Client() const {
    httplib::Client client("127.0.0.1", server_->port());
    client.set_default_headers({{"Origin", "http://127.0.0.1:" + std::to_string(server_->port())},
                                {"X-Corvane-Token", server_->token()}});
    return client;
  }

 private:
  std::unique_ptr<WebServer> server_;
};

Server& TheServer() {
  static Server server;
  return server;
}

/// One preview of the full disc, asked and answered as the page does it.
void BM_PreviewOfAFullDisc(benchmark::State& state) {
  httplib::Client client = TheServer().Client();
  json body = {{"page", "bench"}, {"disc", FullDisc()}, {"settings", json::object()}};
  int seq = 0;
  for (auto _ : state) {
    body["seq"] = ++seq;
    const httplib::Result answer = client.Post("/api/preview", body.dump(), "application/json");
    if (!answer || answer->status != 200) state.SkipWithError("no preview");
  }
}
BENCHMARK(BM_PreviewOfAFullDisc)->Unit(benchmark::kMillisecond)->UseRealTime();

/// Typing into a full disc: a key every 30 ms, each asking, as the page does, for the quick view
/// and for the whole preview of the table as it is then, without waiting for the answers. The
/// time measured is from the last key to the answer that shows it: the quick view's (the deck
/// view and the meter, `quick_ms`) and the whole preview's (the warnings and the time).
void BM_DeckViewFollowsTyping(benchmark::State& state) {
  const int keys = static_cast<int>(state.range(0));
  json disc = FullDisc();
  int seq = 0;
  double quick_total = 0;
  const auto ask = [](const char* path, json body) {
    return std::async(std::launch::async, [path, body] {
      httplib::Client client = TheServer().Client();
      const httplib::Result answer = client.Post(path, body.dump(), "application/json");
      return answer && answer->status == 200 && answer->body.find("\"stale\"") == std::string::npos;
    });
  };
  for (auto _ : state) {
    std::vector<std::future<bool>> previews, quick;
    Clock::time_point last;
    for (int key = 0; key < keys; ++key) {
      disc["tracks"][50]["title"] = disc["tracks"][50]["title"].get<std::string>() + "x";
      const json body = {{"page", "typing"}, {"seq", ++seq}, {"disc", disc}};
      last = Clock::now();
      quick.push_back(ask("/api/quick", body));
      previews.push_back(ask("/api/preview", body));
      if (key + 1 < keys) std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    if (!quick.back().get()) state.SkipWithError("no quick view");
    quick_total += std::chrono::duration<double, std::milli>(Clock::now() - last).count();
    const bool shown = previews.back().get();
    const double seconds = std::chrono::duration<double>(Clock::now() - last).count();
    if (!shown) state.SkipWithError("the last key's preview was not answered");
    state.SetIterationTime(seconds);
  }
  state.counters["quick_ms"] = quick_total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DeckViewFollowsTyping)
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);

/// What a browser fetches to show the page, one after the other as on its critical path.
void BM_PageLoad(benchmark::State& state) {
  httplib::Client client = TheServer().Client();
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const char* path : {"/", "/style.css", "/app.js", "/api/state"}) {
      const httplib::Result answer = client.Get(path);
      if (!answer || answer->status != 200) state.SkipWithError(path);
      bytes += answer ? answer->body.size() : 0;
    }
  }
  state.counters["page_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PageLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The kB of a line "Name:   123 kB" of /proc/PID/status.
double StatusKb(pid_t pid, const std::string& name) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(name + ":", 0) == 0) return std::stod(line.substr(name.size() + 1));
  }
  return 0;
}

/// corvane-web --simulate as its own process, with `pages` pages following the events while a
/// full disc is sent as fast as the virtual deck goes, and previewed meanwhile: its resident
/// memory at the end (rss_MB) and at its peak (peak_MB).
void BM_ServerMemory(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  const std::string folder = "/tmp/corvane-web-bench-" + std::to_string(getpid());
  std::filesystem::create_directories(folder);
  for (auto _ : state) {
    int out[2];
    if (pipe(out) != 0) return state.SkipWithError("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<std::string> words = {CORVANE_WEB_PROGRAM, "--simulate",  "--speed", "0",
                                      "--listen",          "127.0.0.1:0", "--music", folder};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = {"HOME=" + folder, "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
      return state.SkipWithError("cannot start corvane-web");
    }
    close(out[1]);
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    std::smatch port;
    if (!std::regex_search(line, port, std::regex(R"(127\.0\.0\.1:(\d+)/#token=([0-9a-f]+))"))) {
      kill(pid, SIGTERM);
      return state.SkipWithError("corvane-web showed no address");
    }
    const int number = std::stoi(port[1]);
    const std::string origin = "http://127.0.0.1:" + port[1].str();
    const std::string token = port[2].str();
    std::vector<std::thread> followers;
    std::atomic<bool> ended{false};
    for (int page = 0; page < pages; ++page) {
      followers.emplace_back([&] {
        httplib::Client client("127.0.0.1", number);
        client.Get("/api/events?token=" + token,
                   [&](const char*, size_t) { return !ended.load(); });
      });
    }
    httplib::Client client("127.0.0.1", number);
    client.set_default_headers({{"Origin", origin}, {"X-Corvane-Token", token}});
    const json disc = FullDisc();
    for (int page = 0; page < pages; ++page) {
      client.Post("/api/preview", json{{"page", std::to_string(page)}, {"disc", disc}}.dump(),
                  "application/json");
    }
    client.Post("/api/send", json{{"disc", disc}}.dump(), "application/json");
    for (;;) {
      const httplib::Result state_now = client.Get("/api/state");
      if (state_now && json::parse(state_now->body)["run"]["end"].is_object()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    state.counters["rss_MB"] = StatusKb(pid, "VmRSS") / 1024;
    state.counters["peak_MB"] = StatusKb(pid, "VmHWM") / 1024;
    ended = true;
    // The followers' streams end at the server's next event: its end, at SIGTERM.
    kill(pid, SIGTERM);
    for (std::thread& follower : followers) follower.join();
    waitpid(pid, nullptr, 0);
    close(out[0]);
    posix_spawn_file_actions_destroy(&actions);
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ServerMemory)
    ->Arg(1)
    ->Arg(4)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace corvane::web

BENCHMARK_MAIN();
