// SPDX-License-Identifier: MIT
#pragma once

#include <fcntl.h>
#include <mosquitto.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testing/loopback.h"
#include "testing/tasmota_stand_in.h"
#include "testing/temp_folder.h"

extern char** environ;

namespace corvane::test {

/// Debian's mosquitto broker on a free port of 127.0.0.1, started for one test and stopped
/// after it: anyone may connect, or only `user` with `password` when the password is set.
class MqttBroker {
 public:
  struct Options {
    std::string user = "";
    std::string password = "";  ///< empty: the broker lets anyone in
  };

  MqttBroker() : MqttBroker(Options{}) {}
  explicit MqttBroker(const Options& options) : options_(options) {
    port_ = ClosedLoopbackPort(SOCK_STREAM);
    std::string config = "listener " + std::to_string(port_) +
                         " 127.0.0.1\npersistence false\nlog_dest none\nuser root\n";
    if (options.password.empty()) {
      config += "allow_anonymous true\n";
    } else {
      folder_.Write("passwords", "");
      Run({"mosquitto_passwd", "-b", folder_.Path("passwords"), options.user, options.password});
      config += "allow_anonymous false\npassword_file " + folder_.Path("passwords") + "\n";
    }
    folder_.Write("mosquitto.conf", config);
    Start();
  }
  ~MqttBroker() { Stop(); }

  /// Ends the broker, as a broker that goes away mid-run; its clients lose their connection.
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

  uint16_t port() const { return port_; }
  const Options& options() const { return options_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  static pid_t Spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // Its own words (a warning when it runs as root) are not the test's.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) {
      ADD_FAILURE() << "cannot start " << args[0] << " (tools/install-deps.sh test installs it)";
      return 0;
    }
    return pid;
  }
  static void Run(const std::vector<std::string>& args) {
    int status = 0;
    if (const pid_t pid = Spawn(args); pid > 0) waitpid(pid, &status, 0);
    EXPECT_EQ(status, 0) << args[0];
  }

  void Start() {
    pid_ = Spawn({"mosquitto", "-c", folder_.Path("mosquitto.conf")});
    // It takes connections once it listens; a broker that exits instead fails the test.
    for (int tries = 0; pid_ > 0 && tries < 1000; ++tries) {
      const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      address.sin_port = htons(port_);
      const bool listening =
          connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      close(fd);
      if (listening) return;
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "the mosquitto broker does not listen on port " << port_;
  }

  Options options_;
  TempFolder folder_;
  uint16_t port_ = 0;
  pid_t pid_ = 0;
};

/// An IR gateway with a Tasmota firmware on an MQTT broker, as the firmware's documentation has
/// it (commands on cmnd/<topic>/<command>, their results on stat/<topic>/RESULT, the client's
/// last will on tele/<topic>/LWT, retained: "Online", or "Offline" once it is gone; the IRsend
/// raw forms of "IRSend RAW Encoding"): it answers {"IRSend":"Done"} to a raw code it can read
/// and keeps what it read.
class MqttGatewayStandIn {
 public:
  struct Options {
    std::string topic = "tasmota_ir";
    bool has_infrared = true;
    bool answers = true;  ///< false: it reads the commands and answers none
    size_t refuses_codes_from = SIZE_MAX;
    /// Before each answer, the result of another command someone gave it ({"POWER":"ON"}).
    bool chatters = false;
    /// Called with each code's index once it is read, before it is answered.
    std::function<void(size_t)> on_code = nullptr;
  };
  using Code = TasmotaStandIn::Code;

  MqttGatewayStandIn(const MqttBroker& broker, Options options) : options_(std::move(options)) {
    mosquitto_lib_init();
    client_ = mosquitto_new(nullptr, true, this);
    const std::string last_word = "tele/" + options_.topic + "/LWT";
    mosquitto_will_set(client_, last_word.c_str(), 7, "Offline", 1, true);
    mosquitto_message_callback_set(client_, [](mosquitto*, void* me, const mosquitto_message* m) {
      static_cast<MqttGatewayStandIn*>(me)->Answer(m);
    });
    mosquitto_subscribe_callback_set(client_, [](mosquitto*, void* me, int, int, const int*) {
      auto& self = *static_cast<MqttGatewayStandIn*>(me);
      std::lock_guard lock(self.mutex_);
      self.subscribed_ = true;
    });
    if (!broker.options().user.empty()) {
      mosquitto_username_pw_set(client_, broker.options().user.c_str(),
                                broker.options().password.c_str());
    }
    mosquitto_disconnect_callback_set(client_, [](mosquitto*, void* me, int) {
      auto& self = *static_cast<MqttGatewayStandIn*>(me);
      std::lock_guard lock(self.mutex_);
      self.disconnected_ = true;
    });
    mosquitto_publish_callback_set(client_, [](mosquitto*, void* me, int) {
      auto& self = *static_cast<MqttGatewayStandIn*>(me);
      std::lock_guard lock(self.mutex_);
      ++self.published_;
    });
    EXPECT_EQ(mosquitto_connect(client_, "127.0.0.1", broker.port(), 60), MOSQ_ERR_SUCCESS);
    const std::string commands = "cmnd/" + options_.topic + "/#";
    mosquitto_subscribe(client_, nullptr, commands.c_str(), 1);
    mosquitto_publish(client_, nullptr, last_word.c_str(), 6, "Online", 1, true);
    mosquitto_loop_start(client_);
    // Subscribed, it hears every command published after.
    for (int tries = 0; tries < 1000 && !Subscribed(); ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(Subscribed());
  }
  /// It goes as the firmware does before a restart: "Offline" its last word, then away.
  ~MqttGatewayStandIn() {
    const std::string last_word = "tele/" + options_.topic + "/LWT";
    const int before = Published();
    mosquitto_publish(client_, nullptr, last_word.c_str(), 7, "Offline", 1, true);
    for (int tries = 0; tries < 1000 && Published() == before && !Disconnected(); ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    mosquitto_disconnect(client_);
    mosquitto_loop_stop(client_, false);
    mosquitto_destroy(client_);
  }

  std::vector<Code> codes() const {
    std::lock_guard lock(mutex_);
    return codes_;
  }

 private:
  bool Subscribed() const {
    std::lock_guard lock(mutex_);
    return subscribed_;
  }
  bool Disconnected() const {
    std::lock_guard lock(mutex_);
    return disconnected_;
  }
  int Published() const {
    std::lock_guard lock(mutex_);
    return published_;
  }

  void Answer(const mosquitto_message* message) {
    std::string command(message->topic);
    command = command.substr(command.rfind('/') + 1);
    for (char& c : command) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string payload(static_cast<const char*>(message->payload),
                              static_cast<size_t>(message->payloadlen));
    if (!options_.answers) return;
    if (options_.chatters) Result("POWER", "ON");
    if (!options_.has_infrared || command != "irsend") return Result("Command", "Unknown");
    if (payload.empty()) return Result("IRSend", "No protocol, Bits or Data");
    Code code;
    if (!TasmotaStandIn::Read(payload, code)) return Result("IRSend", "Invalid RAW");
    size_t index;
    {
      std::lock_guard lock(mutex_);
      index = codes_.size();
      codes_.push_back(code);
    }
    if (options_.on_code) options_.on_code(index);
    Result("IRSend", index >= options_.refuses_codes_from ? "Busy" : "Done");
  }

  void Result(const std::string& key, const std::string& value) {
    const std::string topic = "stat/" + options_.topic + "/RESULT";
    const std::string json = "{\"" + key + "\":\"" + value + "\"}";
    mosquitto_publish(client_, nullptr, topic.c_str(), static_cast<int>(json.size()), json.data(),
                      1, false);
  }

  Options options_;
  mosquitto* client_ = nullptr;
  mutable std::mutex mutex_;
  bool subscribed_ = false;
  int published_ = 0;
  bool disconnected_ = false;
  std::vector<Code> codes_;
};

}  // namespace corvane::test
