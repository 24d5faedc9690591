// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <cctype>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "platform/sim/simulation.h"
#include "web/web_server.h"

namespace corvane::test {

/// corvane-web's server on 127.0.0.1 at a free port, its runs on a thread of their own, with
/// the virtual deck as fast as it goes unless `config` asks otherwise; the settings are looked
/// for in the current directory and in `config_folder` (none when empty), never the user's.
class WebHarness {
 public:
  explicit WebHarness(web::WebConfig config = Simulating(), const std::string& config_folder = "") {
    config.listen_host = "127.0.0.1";
    config.port = 0;
    config.page_folder = CORVANE_WEB_SOURCE_PAGE;
    config.settings_environment = [config_folder](Simulation& sim) {
      if (!config_folder.empty()) sim.SetEnv("XDG_CONFIG_HOME", config_folder);
    };
    server_ = std::make_unique<web::WebServer>(config);
    std::string error;
    EXPECT_TRUE(server_->Start(error)) << error;
    runs_ = std::thread([this] { server_->RunLoop(nullptr, nullptr); });
  }
  ~WebHarness() {
    server_->Quit();
    runs_.join();
  }
  WebHarness(const WebHarness&) = delete;
  WebHarness& operator=(const WebHarness&) = delete;

  static web::WebConfig Simulating() {
    web::WebConfig config;
    config.run.simulate = true;
    config.run.speed = 0;
    return config;
  }

  uint16_t port() const { return server_->port(); }
  const std::string& token() const { return server_->token(); }
  std::string host() const { return "127.0.0.1:" + std::to_string(port()); }
  /// A client as the page is one: its requests name the server, come from its origin and carry
  /// the token.
  std::unique_ptr<httplib::Client> Client() const {
    auto client = std::make_unique<httplib::Client>("127.0.0.1", port());
    client->set_default_headers({{"Origin", "http://" + host()}, {"X-Corvane-Token", token()}});
    client->set_read_timeout(std::chrono::seconds(120));
    return client;
  }
  /// POSTs `body` as the page does; the answer's JSON, with "status" added.
  nlohmann::json Post(const std::string& path, const nlohmann::json& body) const {
    const httplib::Result result = Client()->Post(path.c_str(), body.dump(), "application/json");
    EXPECT_TRUE(result) << path;
    if (!result) return {{"status", 0}};
    nlohmann::json answer = nlohmann::json::parse(result->body, nullptr, false);
    if (!answer.is_object()) answer = {{"body", result->body}};
    answer["status"] = result->status;
    return answer;
  }
  /// The run's state, as a page that asks once gets it.
  nlohmann::json RunState() const {
    const httplib::Result state = Client()->Get("/api/state");
    EXPECT_TRUE(state);
    return state ? nlohmann::json::parse(state->body)["run"] : nlohmann::json();
  }
  /// The number of the server's last run, 0 before the first.
  int LastRun() const {
    const nlohmann::json state = RunState();
    return state.contains("plan") ? state["plan"]["run"].get<int>() : 0;
  }
  /// Follows the run's events until a run after run `last` has ended; the run's state then.
  nlohmann::json WaitForEnd(int last) const {
    std::string events;
    Client()->Get("/api/events", [&](const char* data, size_t length) {
      events.append(data, length);
      for (size_t end; (end = events.find("\n\n")) != std::string::npos;) {
        const std::string event = events.substr(0, end);
        events.erase(0, end + 2);
        const std::string kEnd = "event: end\ndata: ";
        if (event.rfind(kEnd, 0) == 0 &&
            nlohmann::json::parse(event.substr(kEnd.size()))["run"].get<int>() > last) {
          return false;
        }
      }
      return true;
    });
    return RunState();
  }
  /// Follows the run's events until a character of a title is on its way, or a run has ended.
  void WaitUntilTyping() const {
    std::string events;
    Client()->Get("/api/events", [&](const char* data, size_t length) {
      events.append(data, length);
      const size_t at = events.rfind("\"character\":");
      const bool typing = at != std::string::npos && at + 12 < events.size() &&
                          std::isdigit(static_cast<unsigned char>(events[at + 12]));
      return !typing && events.find("event: end") == std::string::npos;
    });
  }
  /// Sends `body` and follows the run's events to its end; the run's state then.
  nlohmann::json SendAndWait(const nlohmann::json& body) const {
    const int last = LastRun();
    const nlohmann::json answer = Post("/api/send", body);
    EXPECT_EQ(answer["status"], 202) << answer.dump();
    return answer["status"] == 202 ? WaitForEnd(last) : RunState();
  }

 private:
  std::unique_ptr<web::WebServer> server_;
  std::thread runs_;
};

}  // namespace corvane::test
