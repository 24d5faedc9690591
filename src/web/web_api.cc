// SPDX-License-Identifier: MIT
// The page's files and the API the page speaks, as routes of the server.
#include <httplib.h>

#include <filesystem>
#include <stdexcept>

#include "cli/output_file.h"
#include "driver/settings_file.h"
#include "titles/album.h"
#include "web/deck_view.h"
#include "web/importer.h"
#include "web/titles_table.h"
#include "web/web_options.h"
#include "web/web_server.h"

namespace corvane::web {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

/// A request the page should not have made: answered 400 with the reason.
class BadRequest : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The highest number of rows a table may have: every track once, and some to spare for rows
/// being edited.
constexpr size_t kMostRows = 512;
/// The most bytes of a title: a line of the titles file holds 255, the rest is cut off there.
constexpr size_t kMostTitle = 4096;
/// How long an event stream waits before it shows it is still there.
constexpr auto kStreamWait = std::chrono::seconds(15);

void Answer(httplib::Response& response, const json& body, int status = 200) {
  response.status = status;
  response.set_content(JsonText(body), "application/json");
}

json BodyOf(const httplib::Request& request) {
  try {
    json body = json::parse(request.body);
    if (!body.is_object()) throw BadRequest("the request is no JSON object");
    return body;
  } catch (const json::exception&) {
    throw BadRequest("the request is no JSON");
  }
}

std::string Text(const json& value, size_t most, const char* what) {
  if (!value.is_string()) throw BadRequest(std::string(what) + " must be a text");
  std::string text = value.get<std::string>();
  if (text.size() > most) throw BadRequest(std::string(what) + " is too long");
  return text;
}

Disc DiscOf(const json& body) {
  if (!body.contains("disc") || !body["disc"].is_object()) throw BadRequest("no disc in it");
  const json& disc = body["disc"];
  Disc table;
  table.title = disc.contains("title") ? Text(disc["title"], kMostTitle, "the disc title") : "";
  if (!disc.contains("tracks") || !disc["tracks"].is_array() || disc["tracks"].size() > kMostRows) {
    throw BadRequest("the tracks must be a list of at most 512 rows");
  }
  for (const json& row : disc["tracks"]) {
    if (!row.is_object() || !row.contains("track") || !row["track"].is_number_integer()) {
      throw BadRequest("a row without its track number");
    }
    const int track = row["track"].get<int>();
    if (track < 1 || track > 255) throw BadRequest("track numbers go from 1 to 255");
    table.tracks.push_back(
        {track, row.contains("title") ? Text(row["title"], kMostTitle, "a title") : ""});
  }
  return table;
}

SettingValues ValuesOf(const json& body) {
  SettingValues values;
  if (!body.contains("settings")) return values;
  if (!body["settings"].is_object()) throw BadRequest("the settings must be an object");
  for (const auto& [key, value] : body["settings"].items()) {
    if (value.is_number_unsigned()) {
      values[key] = std::to_string(value.get<uint64_t>());
    } else {
      values[key] = Text(value, 4096, "a setting");
    }
  }
  return values;
}

/// The page's settings checked against what this server offers, and those that differ from the
/// file's.
SettingValues ChangedSettings(const json& body, const SettingsBase& base,
                              const std::vector<TransmitterChoice>& more) {
  const SettingValues values = ValuesOf(body);
  if (const auto problem = CheckPageValues(values, OfferedTransmitters(base.settings, more))) {
    throw BadRequest(*problem);
  }
  return Changed(values, base.settings);
}

std::optional<TrackList> TracksOf(const json& body) {
  if (!body.contains("tracks") || body["tracks"].is_null()) return std::nullopt;
  std::string error;
  std::optional<TrackList> tracks = TrackList::Parse(Text(body["tracks"], 1024, "tracks"), error);
  if (!tracks) throw BadRequest(error);
  return tracks;
}

ImportOptions ImportOptionsOf(const httplib::Request& request, const json* body) {
  ImportOptions options;
  if (body && body->contains("format")) options.format = Text((*body)["format"], 256, "the format");
  if (body && body->contains("fit"))
    options.fit = (*body)["fit"].is_boolean() && (*body)["fit"].get<bool>();
  if (request.has_param("format")) options.format = request.get_param_value("format");
  if (request.has_param("fit")) options.fit = request.get_param_value("fit") == "1";
  return options;
}

json ImportedJson(const Imported& imported) {
  return {{"disc", DiscJson(imported.disc)}, {"notices", imported.notices}};
}

/// Answers a request through `handle`, and a fault of it in words.
template <typename Handle>
httplib::Server::Handler Guarded(Handle handle) {
  return [handle](const httplib::Request& request, httplib::Response& response) {
    try {
      handle(request, response);
    } catch (const BadRequest& fault) {
      Answer(response, {{"error", fault.what()}}, 400);
    } catch (const titles::SourceError& fault) {
      Answer(response, {{"error", fault.what()}}, 422);
    } catch (const std::exception& fault) {
      Answer(response, {{"error", std::string("the server failed: ") + fault.what()}}, 500);
    }
  };
}

/// Where a titles file imported from `source` is saved: beside the sheet, playlist or CSV file,
/// under its name with ".txt"; the titles file itself; in a folder, as titles.txt.
fs::path SaveTarget(const fs::path& source) {
  std::error_code error;
  if (fs::is_directory(source, error)) return source / "titles.txt";
  fs::path target = source;
  return target.replace_extension(".txt");
}

}  // namespace

void WebServer::Routes() {
  server_->set_pre_routing_handler([this](const Request& request, Response& response) {
    return Admit(request, response) ? httplib::Server::HandlerResponse::Unhandled
                                    : httplib::Server::HandlerResponse::Handled;
  });
  server_->Get("/", [this](const Request& q, Response& r) { ServePage(q, r, "index.html"); });
  server_->Get("/app.js", [this](const Request& q, Response& r) { ServePage(q, r, "app.js"); });
  server_->Get("/style.css",
               [this](const Request& q, Response& r) { ServePage(q, r, "style.css"); });
  server_->Get("/api/state", Guarded([this](const Request& q, Response& r) { State(q, r); }));
  server_->Get("/api/events", [this](const Request& q, Response& r) { Events(q, r); });
  server_->Get("/api/music", Guarded([this](const Request& q, Response& r) { Music(q, r); }));
  server_->Post("/api/preview", Guarded([this](const Request& q, Response& r) { Preview(q, r); }));
  server_->Post("/api/quick", Guarded([this](const Request& q, Response& r) { Quick(q, r); }));
  server_->Post("/api/import", Guarded([this](const Request& q, Response& r) { Import(q, r); }));
  server_->Post("/api/import-music",
                Guarded([this](const Request& q, Response& r) { ImportMusic(q, r); }));
  server_->Post("/api/titles-file",
                Guarded([this](const Request& q, Response& r) { TitlesFileText(q, r); }));
  server_->Post("/api/save-titles",
                Guarded([this](const Request& q, Response& r) { SaveTitles(q, r); }));
  server_->Post("/api/settings",
                Guarded([this](const Request& q, Response& r) { SaveSettings(q, r); }));
  server_->Post("/api/send", Guarded([this](const Request& q, Response& r) { Send(q, r); }));
  server_->Post("/api/stop", Guarded([this](const Request& q, Response& r) { Stop(q, r); }));
}

void WebServer::ServePage(const Request& request, Response& response, const std::string& file) {
  if (!rules_.token.empty() && request.has_param("token")) {
    // The token of the address shown, kept by the browser for this server's later requests.
    response.set_header("Set-Cookie", "corvane-web-" + std::to_string(rules_.port) + "=" +
                                          rules_.token + "; Path=/; HttpOnly; SameSite=Strict");
    response.set_redirect("/", 303);
    return;
  }
  static const std::map<std::string, std::string> kTypes = {
      {"index.html", "text/html; charset=utf-8"},
      {"app.js", "text/javascript; charset=utf-8"},
      {"style.css", "text/css; charset=utf-8"}};
  response.set_header("Content-Security-Policy",
                      "default-src 'self'; img-src 'self' data:; frame-ancestors 'none'");
  response.set_header("X-Frame-Options", "DENY");
  response.set_content(page_.at(file), kTypes.at(file));
}

void WebServer::State(const Request&, Response& response) {
  const SettingsBase base = ReadSettingsBase(config_.settings_environment);
  const std::vector<std::string> transmitters =
      OfferedTransmitters(base.settings, config_.transmitters);
  Answer(response, {{"version", WebCommandLine().Version()},
                    {"simulate", config_.run.simulate},
                    {"speed", config_.run.speed},
                    {"music", {{"exists", music_.exists()}, {"shown", music_.shown()}}},
                    {"settings", PageValues(base.settings)},
                    {"setting_fields", PageFields(transmitters)},
                    {"settings_file", {{"path", base.path}, {"exists", base.exists}}},
                    {"transmitters", transmitters},
                    {"upload", {{"accept", UploadAccept()}, {"kinds", UploadKinds()}}},
                    {"run", hub_.State()}});
}

void WebServer::Events(const Request&, Response& response) {
  {
    const std::lock_guard lock(streams_mutex_);
    if (streams_ >= config_.most_streams) {
      Answer(response, {{"error", "too many pages follow the run"}}, 503);
      return;
    }
    ++streams_;
  }
  auto cursor = std::make_shared<RunHub::Cursor>();
  response.set_header("X-Accel-Buffering", "no");
  response.set_chunked_content_provider(
      "text/event-stream",
      [this, cursor](size_t, httplib::DataSink& sink) {
        const std::string events = hub_.NextEvents(*cursor, kStreamWait);
        if (events.empty()) {
          sink.done();
          return true;
        }
        return sink.write(events.data(), events.size());
      },
      [this](bool) {
        const std::lock_guard lock(streams_mutex_);
        --streams_;
      });
}

void WebServer::Music(const Request& request, Response& response) {
  const std::string relative = request.get_param_value("path");
  const std::optional<fs::path> real = music_.Resolve(relative);
  std::error_code error;
  if (!real || !fs::is_directory(*real, error)) {
    Answer(response, {{"error", "no such folder in the music folder"}}, 404);
    return;
  }
  json entries = json::array();
  for (const MusicFolder::Entry& entry : music_.List(*real)) {
    if (entry.folder || Importable(entry.name)) {
      entries.push_back({{"name", entry.name}, {"folder", entry.folder}});
    }
  }
  const std::string shown = music_.RelativeOf(*real);
  Answer(response,
         {{"path", shown},
          {"parent",
           shown.empty() ? json(nullptr) : json(fs::path(shown).parent_path().generic_string())},
          {"entries", entries}});
}

void WebServer::Preview(const Request& request, Response& response) {
  const json body = BodyOf(request);
  const Disc disc = DiscOf(body);
  const SettingsBase base = ReadSettingsBase(config_.settings_environment);
  const RunFiles files =
      FilesFor(disc, base, ChangedSettings(body, base, config_.transmitters), config_.run.options);
  RunOptions options = config_.run.options;
  options.tracks = TracksOf(body);
  const std::string page = body.contains("page") ? Text(body["page"], 64, "the page") : "";
  const json seq = body.contains("seq") ? body["seq"] : json(nullptr);
  const std::optional<std::string> answer =
      previews_->Run(page, [&](const std::atomic<bool>& cancelled) {
        const corvane::Preview preview = PreviewFiles(files, options, &cancelled);
        json view = DeckViewJson(disc, files, preview);
        view["seq"] = seq;
        return JsonText(view);
      });
  if (!answer) {
    Answer(response, {{"stale", true}, {"seq", seq}});
    return;
  }
  response.set_content(*answer, "application/json");
}

void WebServer::Quick(const Request& request, Response& response) {
  const json body = BodyOf(request);
  const Disc disc = DiscOf(body);
  const SettingsBase base = ReadSettingsBase(config_.settings_environment);
  const bool keyboard_codes =
      WithValues(base.settings, ChangedSettings(body, base, config_.transmitters))
          .UseKeybRemoteCodes;
  json view;
  {
    const std::lock_guard lock(translit_mutex_);
    view = QuickViewJson(disc, TitlesFileOf(disc), keyboard_codes, *translit_);
  }
  view["seq"] = body.contains("seq") ? body["seq"] : json(nullptr);
  Answer(response, view);
}

void WebServer::Import(const Request& request, Response& response) {
  const std::string name = request.get_param_value("name");
  if (name.empty() || name.size() > 255) throw BadRequest("the file's name is missing");
  const SettingsBase base = ReadSettingsBase(config_.settings_environment);
  Answer(response, ImportedJson(ImportUpload(name, request.body, ImportOptionsOf(request, nullptr),
                                             base.settings.CSCodePage, music_)));
}

void WebServer::ImportMusic(const Request& request, Response& response) {
  const json body = BodyOf(request);
  const std::string relative = body.contains("path") ? Text(body["path"], 4096, "the path") : "";
  const std::optional<fs::path> real = music_.Resolve(relative);
  if (!real) {
    Answer(response, {{"error", "no such file or folder in the music folder"}}, 404);
    return;
  }
  const SettingsBase base = ReadSettingsBase(config_.settings_environment);
  json answer = ImportedJson(
      ImportFromMusic(music_, *real, ImportOptionsOf(request, &body), base.settings.CSCodePage));
  answer["source"] = music_.RelativeOf(*real);
  answer["save_as"] = music_.RelativeOf(SaveTarget(*real));
  Answer(response, answer);
}

void WebServer::TitlesFileText(const Request& request, Response& response) {
  const Disc disc = DiscOf(BodyOf(request));
  response.set_header("Content-Disposition", "attachment; filename=\"titles.txt\"");
  response.set_content(TitlesFileOf(disc).text, "text/plain; charset=utf-8");
}

void WebServer::SaveTitles(const Request& request, Response& response) {
  const json body = BodyOf(request);
  const Disc disc = DiscOf(body);
  const std::string source =
      body.contains("source") ? Text(body["source"], 4096, "the source") : "";
  const std::optional<fs::path> real = music_.Resolve(source);
  if (!real) {
    Answer(response, {{"error", "the titles came from no file or folder of the music folder"}},
           404);
    return;
  }
  fs::path target = SaveTarget(*real);
  std::error_code error;
  const bool exists = fs::exists(fs::symlink_status(target, error));
  if (exists) {
    // A file in place is replaced only when it lies inside the folder, links followed.
    const std::optional<fs::path> resolved = music_.Resolve(music_.RelativeOf(target));
    if (!resolved || !fs::is_regular_file(*resolved, error)) {
      Answer(response, {{"error", "the titles file's place is taken by something else"}}, 409);
      return;
    }
    target = *resolved;
  }
  const std::string shown = music_.RelativeOf(target);
  const bool overwrite =
      body.contains("overwrite") && body["overwrite"].is_boolean() && body["overwrite"].get<bool>();
  if (exists && !overwrite) {
    Answer(response, {{"exists", true}, {"path", shown}}, 409);
    return;
  }
  OutputFile file(std::cout);
  if (!file.Open(target.string())) throw std::runtime_error(file.error());
  file.stream() << TitlesFileOf(disc).text;
  if (!file.Commit()) throw std::runtime_error(file.error());
  Answer(response, {{"path", shown}});
}

void WebServer::SaveSettings(const Request& request, Response& response) {
  const json body = BodyOf(request);
  const SettingsBase base = ReadSettingsBase(config_.settings_environment);
  const SettingValues changed = ChangedSettings(body, base, config_.transmitters);
  // A new file gets every setting of the page, so that it says what the run uses.
  const std::string text =
      base.exists ? WithSettings(base.text, changed) : WithSettings("", ValuesOf(body));
  // Without a config folder (no HOME), the current directory's file, which the program reads.
  const std::string path = base.path.empty() ? std::string(kSettingsFileName) : base.path;
  std::string error;
  if (!SaveSettingsFile(path, text, error)) throw std::runtime_error(error);
  Answer(response, {{"path", path}});
}

void WebServer::Send(const Request& request, Response& response) {
  const json body = BodyOf(request);
  SendRequest send{DiscOf(body), {}, TracksOf(body)};
  send.changed =
      ChangedSettings(body, ReadSettingsBase(config_.settings_environment), config_.transmitters);
  if (!hub_.Reserve()) {
    Answer(response, {{"error", "a run is on: one run at a time"}}, 409);
    return;
  }
  Post(std::move(send));
  Answer(response, {{"started", true}}, 202);
}

void WebServer::Stop(const Request&, Response& response) {
  if (!hub_.busy()) {
    Answer(response, {{"error", "no run is on"}}, 409);
    return;
  }
  run_.Stop();
  Answer(response, {{"stopping", true}});
}

}  // namespace corvane::web
