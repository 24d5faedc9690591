// SPDX-License-Identifier: MIT
// corvane-web's server as a browser meets it: a client on loopback.
#include "web/web_server.h"

#include <gtest/gtest.h>

#include <filesystem>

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
           {"127.0.0.1", 403},
           {"127.0.0.1:1", 403},
           {"192.168.1.5:" + port, 403}}) {
    EXPECT_EQ(Status(client.Get("/api/state", {{"Host", host}})), status) << host;
    EXPECT_EQ(Status(client.Get("/", {{"Host", host}})), status) << host;
  }
}

TEST(WebServerTest, WithATokenEveryRequestCarriesIt) {
  TempFolder folder(TempFolder::Use::kAsCurrentDirectory);
  WebConfig config = WebHarness::Simulating();
  config.token = "0123456789abcdef0123456789abcdef";
  const WebHarness web(config);
  httplib::Client client("127.0.0.1", web.port());
  const std::string cookie = "corvane-web-" + std::to_string(web.port()) + "=";
  EXPECT_EQ(Status(client.Get("/api/state")), 403);
  EXPECT_EQ(Status(client.Get("/api/state?token=0123456789abcdef0123456789abcdee")), 403);
  EXPECT_EQ(Status(client.Get("/api/events")), 403);
  EXPECT_EQ(Status(client.Get("/app.js", {{"Cookie", cookie + "wrong"}})), 403);
  EXPECT_EQ(Status(client.Get("/app.js", {{"Cookie", cookie + config.token}})), 200);
  // The address shown leaves the token with the browser and the address bar without it.
  const httplib::Result first = client.Get("/?token=" + config.token);
  ASSERT_EQ(Status(first), 303);
  EXPECT_EQ(first->get_header_value("Location"), "/");
  EXPECT_EQ(first->get_header_value("Set-Cookie"),
            cookie + config.token + "; Path=/; HttpOnly; SameSite=Strict");
  EXPECT_EQ(first->get_header_value("Referrer-Policy"), "no-referrer");
  const json answer =
      json::parse(client.Get("/api/state", {{"Cookie", cookie + config.token}})->body);
  EXPECT_TRUE(answer["simulate"]);
  EXPECT_EQ(Status(client.Post("/api/send", {{"Origin", "http://" + web.host()}}, kDisc.dump(),
                               "application/json")),
            403);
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
    httplib::Headers headers;
    if (!origin.empty()) headers.emplace("Origin", origin);
    EXPECT_FALSE(fs::exists(folder.path() / "Corvane.ini"));  // nothing refused has written
    for (const char* path : {"/api/preview", "/api/titles-file", "/api/settings"}) {
      EXPECT_EQ(Status(client.Post(path, headers, body, "application/json")), status)
          << path << " from " << origin;
    }
  }
  EXPECT_TRUE(fs::exists(folder.path() / "Corvane.ini"));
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
  EXPECT_NE(report.find("corvane: stopped by Esc at the disc title's character "),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("with the deck's name entry left open"), std::string::npos);
  EXPECT_EQ(state["end"]["rest"], json::parse("[0,1,2]"));
  EXPECT_EQ(web.Post("/api/stop", json::object())["status"], 409);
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
