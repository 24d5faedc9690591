// SPDX-License-Identifier: MIT
// corvane-web's server as a browser meets it: a client on loopback.
#include "web/web_server.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <tuple>

#include "testing/temp_folder.h"
#include "testing/titles_sources.h"
#include "testing/web_harness.h"

namespace corvane::web {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::TempFolder;
using test::WebHarness;

const json kDisc = {{"title", "Hits"}, {"tracks", {{{"track", 1}, {"title", "One"}}}}};

int Status(const httplib::Result& result) {
  return result ? result->status : 0;
}

TEST(WebServerTest, ARequestThatNamesAnotherHostIsRefused) {
  TempFolder folder(TempFolder::Use::kAsCurrentDirectory);
  const WebHarness web;
  httplib::Client client("127.0.0.1", web.port());
  const std::string port = std::to_string(web.port());
  for (const auto& [host, status] : std::vector<std::pair<std::string, int>>{
           {"127.0.0.1:" + port, 200},
           {"localhost:" + port, 200},
           {"evil.example:" + port, 403},  // DNS rebinding: another's name that points here
           {MachineNames().back() + ":" + port, 403},  // anyone on the network may announce it
           {"127.0.0.1", 403},
           {"127.0.0.1:1", 403},
           {"192.168.1.5:" + port, 403}}) {
    EXPECT_EQ(Status(client.Get("/api/state", {{"Host", host}, {"X-Corvane-Token", web.token()}})),
              status)
        << host;
    EXPECT_EQ(Status(client.Get("/", {{"Host", host}})), status) << host;
  }
}

TEST(WebServerTest, EveryRequestOfTheApiCarriesTheTokenOnLoopbackToo) {
  TempFolder folder(TempFolder::Use::kAsCurrentDirectory);
  WebConfig config = WebHarness::Simulating();
  config.token = "0123456789abcdef0123456789abcdef";
  const WebHarness web(config);
  httplib::Client client("127.0.0.1", web.port());
  const std::string wrong = "0123456789abcdef0123456789abcdee";
  for (const auto& [path, headers, status] :
       std::vector<std::tuple<std::string, httplib::Headers, int>>{
           {"/api/state", {}, 403},
           {"/api/state?token=" + wrong, {}, 403},
           {"/api/state", {{"X-Corvane-Token", wrong}}, 403},
           {"/api/state",
            {{"Cookie", "corvane-web-" + std::to_string(web.port()) + "=" + config.token}},
            403},
           {"/api/events", {}, 403},
           {"/api/state", {{"X-Corvane-Token", config.token}}, 200},
           {"/api/state?token=" + config.token, {}, 200},  // an event stream can send no header
           // The page's own files are no secret: the page asks for the token when it has none.
           {"/", {}, 200},
           {"/app.js", {}, 200}}) {
    EXPECT_EQ(Status(client.Get(path, headers)), status) << path;
  }
  EXPECT_EQ(Status(client.Post("/api/send", {{"Origin", "http://" + web.host()}}, kDisc.dump(),
                               "application/json")),
            403);
  const httplib::Result page = client.Get("/");
  EXPECT_EQ(page->get_header_value("Referrer-Policy"), "no-referrer");
  EXPECT_EQ(page->get_header_value("Set-Cookie"), "");
}

TEST(WebServerTest, OnlyThePagesOwnOriginMayChangeAnything) {
  TempFolder folder(TempFolder::Use::kAsCurrentDirectory);
  const WebHarness web;
  httplib::Client client("127.0.0.1", web.port());
  const std::string body = json{{"disc", kDisc}, {"settings", json::object()}}.dump();
  for (const auto& [origin, status] : std::vector<std::pair<std::string, int>>{
           {"", 403},
           {"null", 403},
           {"http://evil.example", 403},
           {"http://127.0.0.1:" + std::to_string(web.port() + 1), 403},
           {"http://" + web.host(), 200}}) {
    httplib::Headers headers = {{"X-Corvane-Token", web.token()}};
    if (!origin.empty()) headers.emplace("Origin", origin);
    EXPECT_FALSE(fs::exists(folder.path() / "Corvane.ini"));  // nothing refused has written
    for (const char* path : {"/api/preview", "/api/titles-file", "/api/settings"}) {
      EXPECT_EQ(Status(client.Post(path, headers, body, "application/json")), status)
          << path << " from " << origin;
    }
  }
  EXPECT_TRUE(fs::exists(folder.path() / "Corvane.ini"));
}

TEST(WebServerTest, OnlyThePageItselfMayBeOpenedFromAnotherSite) {
  TempFolder folder(TempFolder::Use::kAsCurrentDirectory);
  const WebHarness web;
  const std::unique_ptr<httplib::Client> client = web.Client();
  client->set_default_headers({});
  struct Case {
    std::string path, site, mode, origin;
    int status;
  };
  const std::string own = "http://" + web.host();
  for (const Case& one : std::vector<Case>{
           {"/", "none", "navigate", "", 200},        // typed, or opened by xdg-open
           {"/", "cross-site", "navigate", "", 200},  // a link to the page
           {"/app.js", "cross-site", "no-cors", "", 403},
           {"/api/state", "same-origin", "cors", "", 200},
           {"/api/state", "same-site", "cors", "", 403},  // this host at another port
           {"/api/state", "cross-site", "navigate", "", 403},
           {"/api/events", "cross-site", "cors", "", 403},
           {"/api/events", "", "", "http://evil.example", 403},  // an older browser says no site
           {"/api/music", "cross-site", "no-cors", "", 403}}) {
    httplib::Headers headers = {{"X-Corvane-Token", web.token()}};
    if (!one.site.empty())
      headers.insert({{"Sec-Fetch-Site", one.site}, {"Sec-Fetch-Mode", one.mode}});
    if (!one.origin.empty()) headers.insert({"Origin", one.origin});
    EXPECT_EQ(Status(client->Get(one.path, headers)), one.status) << one.path << " " << one.site;
  }
  // Many streams asked for by another site take no slot from the page's own.
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(Status(client->Get("/api/events", {{"X-Corvane-Token", web.token()},
                                                 {"Sec-Fetch-Site", "cross-site"}})),
              403);
  }
  EXPECT_EQ(web.SendAndWait({{"disc", kDisc}})["end"]["how"], "done");
}

TEST(WebServerTest, NoPathOutsideTheMusicFolderIsReadNorWritten) {
  TempFolder folder;
  fs::create_directories(folder.path() / "Music" / "Album");
  fs::create_directories(folder.path() / "Outside");
  folder.Write("Music/Album/album.cue", "TITLE \"Album\"\nTRACK 01 AUDIO\n  TITLE \"One\"\n");
  folder.Write("Outside/other.cue", "TITLE \"Secret\"\nTRACK 01 AUDIO\n  TITLE \"Two\"\n");
  folder.Write("Outside/album.txt", "kept\n");
  fs::create_symlink(folder.path() / "Outside", folder.path() / "Music" / "Link");
  fs::create_symlink(folder.path() / "Outside" / "other.cue", folder.path() / "Music" / "o.cue");
  // The titles file beside the sheet would replace a file outside through a link.
  fs::create_symlink(folder.path() / "Outside" / "album.txt",
                     folder.path() / "Music" / "Album" / "album.txt");
  titles::test::MakeAudioFile(folder.Path("Outside/secret.flac"));
  titles::test::TagAudioFile(folder.Path("Outside/secret.flac"), {"Secret title", "", "", "", 1});
  TempFolder cwd(TempFolder::Use::kAsCurrentDirectory);
  WebConfig config = WebHarness::Simulating();
  config.music_folder = folder.Path("Music");
  const WebHarness web(config);
  const std::unique_ptr<httplib::Client> client = web.Client();

  const json top = json::parse(client->Get("/api/music?path=")->body);
  EXPECT_EQ(top["entries"], json::parse(R"([{"folder":true,"name":"Album"}])"));
  for (const std::string& path : std::vector<std::string>{"..", "../Outside", "Link",
                                                          folder.Path("Outside"), "Album/../.."}) {
    EXPECT_EQ(Status(client->Get("/api/music?path=" + path)), 404) << path;
    EXPECT_EQ(web.Post("/api/import-music", {{"path", path}})["status"], 404) << path;
  }
  EXPECT_EQ(web.Post("/api/import-music", {{"path", "o.cue"}})["status"], 404);
  EXPECT_EQ(web.Post("/api/import-music", {{"path", "Link/other.cue"}})["status"], 404);
  EXPECT_EQ(web.Post("/api/save-titles", {{"disc", kDisc}, {"source", ".."}})["status"], 404);
  const json saved = web.Post(
      "/api/save-titles", {{"disc", kDisc}, {"source", "Album/album.cue"}, {"overwrite", true}});
  EXPECT_EQ(saved["status"], 409);
  EXPECT_EQ(TempFolder::Contents(folder.Path("Outside/album.txt")), "kept\n");

  // A playlist's entry outside the music folder is titled by its file name, its tags unread.
  const std::string playlist = folder.Path("Outside/secret.flac") + "\n";
  const httplib::Result listed =
      client->Post("/api/import?name=list.m3u", playlist, "application/octet-stream");
  ASSERT_EQ(Status(listed), 200) << listed->body;
  EXPECT_EQ(json::parse(listed->body)["disc"]["tracks"][0]["title"], "secret");
}

/// A neighbour who may write into the music folder: a process that keeps exchanging each pair
/// of names (a file and a link that leads out) while the page's requests are served. It stops
/// after `most` exchanges, or when it goes.
class LinkSwapper {
 public:
  LinkSwapper(const fs::path& folder, std::vector<std::pair<std::string, std::string>> pairs,
              long most = 5'000'000) {
    std::vector<std::pair<std::string, std::string>> paths;
    for (const auto& [a, b] : pairs)
      paths.push_back({(folder / a).string(), (folder / b).string()});
    child_ = fork();
    if (child_ == 0) {
      for (long i = 0; i < most; ++i) {
        const auto& [a, b] = paths[static_cast<size_t>(i) % paths.size()];
        renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
      }
      _exit(0);
    }
  }
  ~LinkSwapper() {
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
  }
  LinkSwapper(const LinkSwapper&) = delete;
  LinkSwapper& operator=(const LinkSwapper&) = delete;

 private:
  pid_t child_ = -1;
};

TEST(WebServerTest, ALinkSwappedInDuringARequestLeadsNowhereOutside) {
  TempFolder folder;
  fs::create_directories(folder.path() / "Music" / "race");
  fs::create_directories(folder.path() / "Music" / "race4");
  fs::create_directories(folder.path() / "Outside");
  folder.Write("Music/race/album.cue", "TITLE \"Album\"\nTRACK 01 AUDIO\n  TITLE \"One\"\n");
  folder.Write("Music/race/b.cue", "TITLE \"Album\"\nTRACK 01 AUDIO\n  TITLE \"One\"\n");
  folder.Write("Music/race/album.txt", "inside\n");
  folder.Write("Music/race/b.txt", "inside\n");
  folder.Write("Music/race4/real.txt", "Inside\n");
  folder.Write("Outside/kept.txt", "kept\n");
  folder.Write("Outside/real.txt", "Secret\n");
  // A playlist whose entry's tags are read: the entry is swapped with a link to a file outside.
  folder.Write("Music/race/list.m3u", "a.flac\n");
  titles::test::MakeTaggedAudioFile(folder.Path("Music/race/a.flac"), {"Inside", "", "", "", 1});
  titles::test::MakeTaggedAudioFile(folder.Path("Outside/secret.flac"), {"Secret", "", "", "", 1});
  fs::create_symlink(folder.path() / "Outside" / "secret.flac",
                     folder.path() / "Music" / "race" / "a.link");
  // Each name is exchanged with a link that leads out: to a file that does not exist yet, to one
  // that does, and a folder with a folder outside.
  fs::create_symlink(folder.path() / "Outside" / "created.txt",
                     folder.path() / "Music" / "race" / "album.link");
  fs::create_symlink(folder.path() / "Outside" / "kept.txt",
                     folder.path() / "Music" / "race" / "b.link");
  fs::create_symlink(folder.path() / "Outside", folder.path() / "Music" / "race4.link");
  TempFolder cwd(TempFolder::Use::kAsCurrentDirectory);
  WebConfig config = WebHarness::Simulating();
  config.music_folder = folder.Path("Music");
  const WebHarness web(config);
  const LinkSwapper swapper(folder.path() / "Music", {{"race/album.txt", "race/album.link"},
                                                      {"race/b.txt", "race/b.link"},
                                                      {"race4", "race4.link"},
                                                      {"race/a.flac", "race/a.link"}});
  std::map<int, int> statuses;
  for (int i = 0; i < 60; ++i) {
    for (const char* source : {"race/album.cue", "race/b.cue"}) {
      ++statuses[web.Post("/api/save-titles",
                          {{"disc", kDisc}, {"source", source}, {"overwrite", true}})["status"]];
    }
    const json imported = web.Post("/api/import-music", {{"path", "race4/real.txt"}});
    ++statuses[imported["status"]];
    if (imported["status"] == 200) {
      EXPECT_EQ(imported["disc"]["title"], "Inside");
    }
    const json listed = web.Post("/api/import-music", {{"path", "race/list.m3u"}});
    ++statuses[listed["status"]];
    EXPECT_NE(listed.dump().find("\"track\":1"), std::string::npos) << listed.dump();
    EXPECT_EQ(listed.dump().find("Secret"), std::string::npos) << listed.dump();
  }
  EXPECT_FALSE(fs::exists(folder.path() / "Outside" / "created.txt"));
  EXPECT_EQ(TempFolder::Contents(folder.Path("Outside/kept.txt")), "kept\n");
  EXPECT_GT(statuses[200], 0);  // the swaps left the requests some chance to be served
  for (const auto& [status, count] : statuses) {
    EXPECT_TRUE(status == 200 || status == 404 || status == 409) << status << " x" << count;
  }
}

TEST(WebServerTest, AFoldersAudioFilesAreReadInsideTheMusicFolderOnly) {
  TempFolder folder;
  fs::create_directories(folder.path() / "Music" / "Album");
  fs::create_directories(folder.path() / "Outside");
  for (const char* name : {"Album/01.flac", "Album/02 Song.mp3"}) {
    titles::test::MakeAudioFile(folder.Path("Music/") + name);
  }
  titles::test::TagAudioFile(folder.Path("Music/Album/01.flac"), {"One", "", "Hits", "", 1});
  titles::test::MakeAudioFile(folder.Path("Outside/secret.flac"));
  titles::test::TagAudioFile(folder.Path("Outside/secret.flac"), {"Secret", "", "", "", 3});
  fs::create_symlink(folder.path() / "Outside" / "secret.flac",
                     folder.path() / "Music" / "Album" / "03 Out.flac");
  TempFolder cwd(TempFolder::Use::kAsCurrentDirectory);
  WebConfig config = WebHarness::Simulating();
  config.music_folder = folder.Path("Music");
  const WebHarness web(config);
  EXPECT_EQ(web.Post("/api/import-music", {{"path", "Album"}})["disc"],
            json::parse(R"({"title":"Hits","tracks":[{"title":"One","track":1},)"
                        R"({"title":"Song","track":2}]})"));
  EXPECT_EQ(
      web.Post("/api/import-music", {{"path", "Album/01.flac"}})["disc"]["tracks"][0]["title"],
      "One");
  EXPECT_EQ(web.Post("/api/import-music", {{"path", "Album/03 Out.flac"}})["status"], 404);
}

TEST(WebServerTest, UploadsAreBoundedAndTheTransmitterIsOneOfThoseOffered) {
  TempFolder cwd(TempFolder::Use::kAsCurrentDirectory);
  WebConfig config = WebHarness::Simulating();
  config.most_upload = 1000;
  config.transmitters = {*ParseTransmitter("/dev/lirc2")};
  const WebHarness web(config);
  const std::unique_ptr<httplib::Client> client = web.Client();
  EXPECT_EQ(Status(client->Post("/api/import?name=a.txt", std::string(1001, 'a'),
                                "application/octet-stream")),
            413);
  EXPECT_EQ(Status(client->Post("/api/import?name=a.txt", std::string(900, 'a'),
                                "application/octet-stream")),
            200);
  const json state = json::parse(client->Get("/api/state")->body);
  EXPECT_EQ(state["transmitters"],
            json::parse(R"(["parport","lirc","audio","broadlink","/dev/lirc2"])"));
  // The page offers to open what the server reads, as the table of source kinds says.
  EXPECT_EQ(state["upload"]["accept"], ".txt,.cue,.m3u,.m3u8,.xspf,.pls,.csv,text/plain");
  for (const char* path : {"/api/preview", "/api/send", "/api/settings"}) {
    const json answer =
        web.Post(path, {{"disc", kDisc}, {"settings", {{"Transmitter", "/dev/sda"}}}});
    EXPECT_EQ(answer["status"], 400) << path;
    EXPECT_EQ(answer["error"], "the transmitter /dev/sda is none of those this server offers");
  }
  EXPECT_FALSE(web.RunState()["busy"]);
  EXPECT_FALSE(fs::exists(cwd.path() / "Corvane.ini"));
}

TEST(WebServerTest, JsonTooDeepOrOfTheWrongKindsIsRefusedBeforeItIsUsed) {
  TempFolder cwd(TempFolder::Use::kAsCurrentDirectory);
  const WebHarness web;
  // Nested deep enough to overflow the stack of a writer that is handed it.
  const std::string deep = std::string(70'000, '[') + std::string(70'000, ']');
  const std::string disc = kDisc.dump();
  for (const char* path : {"/api/quick", "/api/preview", "/api/send"}) {
    const std::string body = R"({"disc":)" + disc + R"(,"seq":)" + deep + "}";
    const httplib::Result answer = web.Client()->Post(path, body, "application/json");
    ASSERT_EQ(Status(answer), 400) << path;
    EXPECT_EQ(json::parse(answer->body)["error"],
              "the request nests deeper than any the page makes");
  }
  const auto with = [](const char* key, const json& value) {
    json body = {{"disc", kDisc}};
    body[key] = value;
    return body;
  };
  const auto track = [](const json& number) {
    return json{{"disc", {{"title", "T"}, {"tracks", {{{"track", number}, {"title", "x"}}}}}}};
  };
  for (const auto& [path, body] : std::vector<std::pair<std::string, json>>{
           {"/api/quick", with("seq", "1")},
           {"/api/quick", with("seq", -1)},
           {"/api/quick", with("seq", {{"a", 1}})},
           {"/api/save-titles", with("overwrite", "yes")},
           {"/api/import-music", {{"path", ""}, {"fit", 1}}},
           {"/api/quick", track(4294967297)},  // once cut to 32 bits: track 1
           {"/api/quick", track(-4294967295)},
           {"/api/quick", track(1.5)},
           {"/api/quick", track("1")}}) {
    EXPECT_EQ(web.Post(path, body)["status"], 400) << path << " " << body.dump();
  }
  EXPECT_EQ(web.Post("/api/quick", with("seq", 7))["seq"], 7);
  // A setting at fault is named as the page names its field, and its key marks the field.
  const json setting =
      web.Post("/api/preview", {{"disc", kDisc}, {"settings", {{"StopDelay", "99999"}}}});
  EXPECT_EQ(setting["error"], "after each stop: the value 99999 is out of range: 0 to 65535");
  EXPECT_EQ(setting["setting"], "StopDelay");
}

TEST(WebServerTest, AnUploadedCueSheetBecomesTheTable) {
  TempFolder cwd(TempFolder::Use::kAsCurrentDirectory);
  const WebHarness web;
  const std::string sheet =
      "PERFORMER \"Karel\"\nTITLE \"P\xC3\xADsn\xC4\x9B\"\nFILE \"a.flac\" WAVE\n"
      "  TRACK 01 AUDIO\n    TITLE \"\xC3\x9Avod\"\n    INDEX 01 00:00:00\n"
      "  TRACK 02 AUDIO\n    INDEX 01 03:00:00\n";
  const httplib::Result result = web.Client()->Post(
      "/api/import?name=album.cue&format=%25a%20-%20%25t", sheet, "application/octet-stream");
  ASSERT_EQ(Status(result), 200) << result->body;
  const json answer = json::parse(result->body);
  EXPECT_EQ(answer["disc"],
            json::parse("{\"title\":\"P\xC3\xADsn\xC4\x9B\",\"tracks\":[{\"track\":1,"
                        "\"title\":\"Karel - \xC3\x9Avod\"}]}"));
  EXPECT_EQ(answer["notices"],
            json::parse(R"(["album.cue: track 2: no title; track 2 stays untitled"])"));
  const httplib::Result bad =
      web.Client()->Post("/api/import?name=bad.cue", "TRACK x\n", "application/octet-stream");
  EXPECT_EQ(Status(bad), 422);
}

// A regression: a 2,000-line titles file became 255 tracks with no notice.
TEST(WebServerTest, AnUploadedTitlesFileSaysWhatIsLeftOut) {
  TempFolder cwd(TempFolder::Use::kAsCurrentDirectory);
  const WebHarness web;
  std::string titles = "Disc\n";
  for (int i = 1; i <= 300; ++i) titles.append("T").append(std::to_string(i)).append("\n");
  const httplib::Result result =
      web.Client()->Post("/api/import?name=long.txt", titles, "application/octet-stream");
  ASSERT_EQ(Status(result), 200) << result->body;
  const json answer = json::parse(result->body);
  EXPECT_EQ(answer["disc"]["tracks"].size(), 255u);
  EXPECT_EQ(answer["notices"],
            json::parse(R"(["45 lines are left out, from line 257 on: they )"
                        R"(would be tracks after 255, the last a disc holds"])"));
}

TEST(WebServerTest, OneRunAtATimeAndStopEndsItAsEscDoes) {
  TempFolder cwd(TempFolder::Use::kAsCurrentDirectory);
  WebConfig config = WebHarness::Simulating();
  config.run.speed = 1;  // a real deck's pace, so that the run is on while the page asks
  const WebHarness web(config);
  const json disc = {
      {"title", "A disc title of some length"},
      {"tracks", {{{"track", 1}, {"title", "One"}}, {{"track", 2}, {"title", "Two"}}}}};
  ASSERT_EQ(web.Post("/api/send", {{"disc", disc}})["status"], 202);
  // The first character of the disc title is on its way: the run is on.
  web.WaitUntilTyping();
  const json second = web.Post("/api/send", {{"disc", disc}});
  EXPECT_EQ(second["status"], 409);
  EXPECT_EQ(second["error"], "a run is on: one run at a time");
  EXPECT_EQ(web.Post("/api/stop", json::object())["status"], 200);
  const json state = web.WaitForEnd(0);
  EXPECT_EQ(state["end"]["how"], "stopped");
  const std::string report = state["end"]["report"][0];
  // The page's Stop, not Esc, and the page's buttons, not a command, send the rest.
  EXPECT_NE(report.find("corvane: stopped at the disc title's character "), std::string::npos)
      << report;
  EXPECT_EQ(state["end"]["report"].dump().find("--tracks"), std::string::npos);
  EXPECT_NE(report.find("with the deck's name entry left open"), std::string::npos);
  EXPECT_EQ(state["end"]["rest"], json::parse("[0,1,2]"));
  EXPECT_EQ(web.Post("/api/stop", json::object())["status"], 409);
}

/// A client that connects from its own loopback address and sends the start of a request's
/// head, then a byte whenever Trickle is called, and never finishes it.
class SlowClient {
 public:
  SlowClient(const std::string& from, uint16_t port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &address.sin_addr);
    EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << from;
    address.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    EXPECT_EQ(connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << from;
    const std::string head =
        "GET /api/state HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nX-Slow: ";
    EXPECT_EQ(send(fd_, head.data(), head.size(), MSG_NOSIGNAL), static_cast<ssize_t>(head.size()));
  }
  ~SlowClient() { close(fd_); }
  SlowClient(const SlowClient&) = delete;
  SlowClient& operator=(const SlowClient&) = delete;

  void Trickle() const { send(fd_, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT); }
  /// Whether the server has closed the connection, waiting up to `wait` for it.
  bool ClosedWithin(std::chrono::milliseconds wait) const {
    pollfd poll_fd{fd_, POLLIN, 0};
    if (poll(&poll_fd, 1, static_cast<int>(wait.count())) <= 0) return false;
    char byte = 0;
    return recv(fd_, &byte, 1, MSG_DONTWAIT) <= 0;
  }

 private:
  int fd_;
};

/// How long `request` takes.
template <typename Request>
std::chrono::milliseconds Timed(Request request) {
  const auto start = std::chrono::steady_clock::now();
  request();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start);
}

TEST(WebServerTest, FiftySlowClientsDelayNeitherAnotherPageNorAStop) {
  TempFolder cwd(TempFolder::Use::kAsCurrentDirectory);
  WebConfig config = WebHarness::Simulating();
  config.run.speed = 1;  // a real deck's pace, so that the run is on while the clients trickle
  const WebHarness web(config);
  std::vector<std::unique_ptr<SlowClient>> slow;
  for (int i = 0; i < 50; ++i) {
    slow.push_back(std::make_unique<SlowClient>("127.0.0." + std::to_string(10 + i), web.port()));
  }
  for (const auto& client : slow) client->Trickle();
  const json disc = {{"title", "A disc title of some length"},
                     {"tracks", {{{"track", 1}, {"title", "One"}}}}};
  ASSERT_EQ(web.Post("/api/send", {{"disc", disc}})["status"], 202);
  web.WaitUntilTyping();
  for (const auto& client : slow) client->Trickle();
  int state = 0, stop = 0;
  EXPECT_LT(Timed([&] {
              state = web.Post("/api/quick", {{"disc", disc}})["status"];
            }),
            std::chrono::seconds(1));
  EXPECT_LT(Timed([&] { stop = web.Post("/api/stop", json::object())["status"]; }),
            std::chrono::seconds(1));
  EXPECT_EQ(state, 200);
  EXPECT_EQ(stop, 200);
  // The slow clients were still there: they were served beside, not dropped.
  EXPECT_FALSE(slow.front()->ClosedWithin(std::chrono::milliseconds(0)));
  EXPECT_EQ(web.WaitForEnd(0)["end"]["how"], "stopped");
}

TEST(WebServerTest, ARequestTooSlowInComingAndTooManyFromOneAddressAreCut) {
  TempFolder cwd(TempFolder::Use::kAsCurrentDirectory);
  WebConfig config = WebHarness::Simulating();
  config.limits.request_deadline = std::chrono::milliseconds(300);
  config.limits.per_address = 3;
  const WebHarness web(config);
  // A byte every 50 ms keeps the connection busy, never idle: the deadline still ends it.
  const SlowClient trickling("127.0.0.20", web.port());
  bool closed = false;
  for (int i = 0; i < 200 && !closed; ++i) {
    trickling.Trickle();
    closed = trickling.ClosedWithin(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(closed);
  // One address holds three connections at most; another address is served all the same.
  std::vector<std::unique_ptr<SlowClient>> many;
  for (int i = 0; i < 4; ++i)
    many.push_back(std::make_unique<SlowClient>("127.0.0.21", web.port()));
  EXPECT_TRUE(many.back()->ClosedWithin(std::chrono::seconds(5)));
  EXPECT_FALSE(many.front()->ClosedWithin(std::chrono::milliseconds(0)));
  EXPECT_EQ(web.Post("/api/quick", {{"disc", kDisc}})["status"], 200);
}

TEST(WebServerTest, SettingsAreSavedToTheFileTheyCameFromOrTheUsersConfigFolder) {
  TempFolder cwd(TempFolder::Use::kAsCurrentDirectory);
  TempFolder config_folder;
  {
    const WebHarness web(WebHarness::Simulating(), config_folder.path().string());
    json settings = json::parse(web.Client()->Get("/api/state")->body)["settings"];
    settings["StopDelay"] = "12";
    const json saved = web.Post("/api/settings", {{"settings", settings}});
    EXPECT_EQ(saved["path"], config_folder.Path("corvane/Corvane.ini"));
    EXPECT_NE(
        TempFolder::Contents(config_folder.Path("corvane/Corvane.ini")).find("StopDelay = 12\n"),
        std::string::npos);
  }
  cwd.Write("Corvane.ini", "; mine\r\nStopDelay=3\r\n");
  const WebHarness web(WebHarness::Simulating(), config_folder.path().string());
  json settings = json::parse(web.Client()->Get("/api/state")->body)["settings"];
  EXPECT_EQ(settings["StopDelay"], "3");
  settings["CommandDelay"] = 70;
  EXPECT_EQ(web.Post("/api/settings", {{"settings", settings}})["status"], 200);
  EXPECT_EQ(TempFolder::Contents("Corvane.ini"), "; mine\r\nStopDelay=3\r\nCommandDelay = 70\r\n");
}

TEST(WebServerTest, TitlesAreSavedBesideTheirSourceAndReplacedOnlyWhenAsked) {
  TempFolder music;
  fs::create_directories(music.path() / "Album");
  music.Write("Album/album.cue", "TITLE \"Album\"\nTRACK 01 AUDIO\n  TITLE \"One\"\n");
  TempFolder cwd(TempFolder::Use::kAsCurrentDirectory);
  WebConfig config = WebHarness::Simulating();
  config.music_folder = music.path().string();
  const WebHarness web(config);
  const json imported = web.Post("/api/import-music", {{"path", "Album/album.cue"}});
  EXPECT_EQ(imported["disc"],
            json::parse(R"({"title":"Album","tracks":[{"title":"One","track":1}]})"));
  EXPECT_EQ(imported["source"], "Album/album.cue");
  EXPECT_EQ(imported["save_as"], "Album/album.txt");
  const json request = {{"disc", kDisc}, {"source", "Album/album.cue"}};
  EXPECT_EQ(web.Post("/api/save-titles", request)["path"], "Album/album.txt");
  const std::string file = TempFolder::Contents(music.Path("Album/album.txt"));
  EXPECT_EQ(file, "\xEF\xBB\xBFHits\n1) One\n");
  json again = request;
  again["disc"]["title"] = "Other";
  EXPECT_EQ(web.Post("/api/save-titles", again),
            json::parse(R"({"exists":true,"path":"Album/album.txt","status":409})"));
  EXPECT_EQ(TempFolder::Contents(music.Path("Album/album.txt")), file);
  again["overwrite"] = true;
  EXPECT_EQ(web.Post("/api/save-titles", again)["status"], 200);
  EXPECT_EQ(TempFolder::Contents(music.Path("Album/album.txt")), "\xEF\xBB\xBFOther\n1) One\n");
  EXPECT_EQ(web.Post("/api/save-titles", {{"disc", kDisc}, {"source", "Album"}})["path"],
            "Album/titles.txt");
}

}  // namespace
}  // namespace corvane::web
