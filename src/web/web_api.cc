// SPDX-License-Identifier: MIT
// The page's files and the API the page speaks, as routes of the server.
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

#include "driver/settings_file.h"
#include "driver/settings_table.h"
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
  /// For a setting's value at fault: its key, so that the page marks its field.
  BadRequest(const std::string& why, std::string setting)
      : std::runtime_error(why), setting(std::move(setting)) {}
  std::string setting;
};

/// The highest number of rows a table may have: every track once, and some to spare for rows
/// being edited.
constexpr size_t kMostRows = 512;
/// The most bytes of a title: a line of the titles file holds 255, the rest is cut off there.
constexpr size_t kMostTitle = 4096;
/// How long an event stream waits before it shows it is still there: a page that went is found
/// then, and its stream's slot is free again.
constexpr auto kStreamWait = std::chrono::seconds(5);

void Answer(HttpResponse& response, const json& body, int status = 200) {
  response.status = status;
  response.SetContent(JsonText(body), "application/json");
}

/// The deepest a request's JSON may nest: a body holds its disc, whose tracks hold rows.
constexpr int kMostDepth = 8;

/// Reads JSON without building anything, failing as soon as it nests deeper than kMostDepth, so
/// that no tree too deep to take apart or to write again is ever built.
class DepthCheck : public json::json_sax_t {
 public:
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(size_t) override { return ++depth_ <= kMostDepth; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return --depth_, true; }
  bool start_array(size_t) override { return ++depth_ <= kMostDepth; }
  bool end_array() override { return --depth_, true; }
  bool parse_error(size_t, const std::string&, const json::exception&) override { return false; }
  bool too_deep() const { return depth_ > kMostDepth; }

 private:
  int depth_ = 0;
};

json BodyOf(const HttpRequest& request) {
  DepthCheck check;
  if (!json::sax_parse(request.body, &check)) {
    throw BadRequest(check.too_deep() ? "the request nests deeper than any the page makes"
                                      : "the request is no JSON");
  }
  json body = json::parse(request.body, nullptr, false);
  if (!body.is_object()) throw BadRequest("the request is no JSON object");
  return body;
}

/// The field `name` of `body` when it is there and of the kind `is` tells; null when it is
/// missing or null; a BadRequest naming `what` when it is of another kind.
const json* Field(const json& body, const char* name, bool (json::*is)() const noexcept,
                  const char* what) {
  const auto found = body.find(name);
  if (found == body.end() || found->is_null()) return nullptr;
  if (!((*found).*is)()) throw BadRequest(std::string(what) + " is of the wrong kind");
  return &*found;
}

bool Flag(const json& body, const char* name) {
  const json* flag = Field(body, name, &json::is_boolean, name);
  return flag && flag->get<bool>();
}

std::string Text(const json& value, size_t most, const char* what) {
  if (!value.is_string()) throw BadRequest(std::string(what) + " must be a text");
  std::string text = value.get<std::string>();
  if (text.size() > most) throw BadRequest(std::string(what) + " is too long");
  return text;
}

/// A title of the table: a text, of which the first kMostTitle bytes are kept (cut before a
/// character, never within one), since the deck gets far less of it and the preview then
/// names its row, where a refusal would leave every preview of the table failing.
std::string Title(const json& value, const char* what) {
  if (!value.is_string()) throw BadRequest(std::string(what) + " must be a text");
  std::string text = value.get<std::string>();
  if (text.size() > kMostTitle) {
    size_t cut = kMostTitle;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
  }
  return text;
}

/// The page's number of a preview, given back with its answer.
json SeqOf(const json& body) {
  const json* seq = Field(body, "seq", &json::is_number_unsigned, "seq");
  return seq ? *seq : json(nullptr);
}

Disc DiscOf(const json& body) {
  if (!body.contains("disc") || !body["disc"].is_object()) throw BadRequest("no disc in it");
  const json& disc = body["disc"];
  Disc table;
  table.title = disc.contains("title") ? Title(disc["title"], "the disc title") : "";
  if (!disc.contains("tracks") || !disc["tracks"].is_array() || disc["tracks"].size() > kMostRows) {
    throw BadRequest("the tracks must be a list of at most 512 rows");
  }
  for (const json& row : disc["tracks"]) {
    if (!row.is_object() || !row.contains("track") || !row["track"].is_number_integer()) {
      throw BadRequest("a row without its track number");
    }
    // Taken whole: a number past the range is refused, never cut to one within it.
    const int64_t track =
        row["track"].is_number_unsigned()
            ? static_cast<int64_t>(std::min<uint64_t>(row["track"].get<uint64_t>(), 256))
            : row["track"].get<int64_t>();
    if (track < 1 || track > 255) throw BadRequest("track numbers go from 1 to 255");
    table.tracks.push_back(
        {static_cast<int>(track), row.contains("title") ? Title(row["title"], "a title") : ""});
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
  if (const auto problem = FindPageProblem(values, OfferedTransmitters(base.settings, more))) {
    // Named as the page names the field, which the page marks.
    const SettingRow* row = FindSetting(problem->key);
    const std::string label =
        row && !row->page.label.empty() ? std::string(row->page.label) : problem->key;
    throw BadRequest(problem->line.empty() ? problem->why : label + ": " + problem->why,
                     problem->key);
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

ImportOptions ImportOptionsOf(const HttpRequest& request, const json* body) {
  ImportOptions options;
  if (body && body->contains("format")) options.format = Text((*body)["format"], 256, "the format");
  if (body) options.fit = Flag(*body, "fit");
  if (request.HasParam("format")) options.format = request.Param("format");
  if (request.HasParam("fit")) options.fit = request.Param("fit") == "1";
  return options;
}

/// A titles file is read as corvane reads it here: by the settings file and the server's locale.
TitlesReading ReadingOf(const SettingsBase& base, const std::string& locale) {
  return {base.settings, base.source, locale};
}

json ImportedJson(const Imported& imported) {
  return {{"disc", DiscJson(imported.disc)}, {"notices", imported.notices}};
}

/// Answers a request through `handle`, and a fault of it in words.
template <typename Handle>
void Guarded(Handle handle, const HttpRequest& request, HttpResponse& response) {
  try {
    handle(request, response);
  } catch (const BadRequest& fault) {
    json answer = {{"error", fault.what()}};
    if (!fault.setting.empty()) answer["setting"] = fault.setting;
    Answer(response, answer, 400);
  } catch (const titles::SourceError& fault) {
    Answer(response, {{"error", fault.what()}}, 422);
  } catch (const std::exception& fault) {
    Answer(response, {{"error", std::string("the server failed: ") + fault.what()}}, 500);
  }
}

/// Where a titles file imported from `source` (a path below the music folder, whose descriptor
/// is `fd`) is saved: beside the sheet, playlist or CSV file, under its name with ".txt"; the
/// titles file itself; in a folder, as titles.txt.
std::string SaveTarget(const std::string& source, const UniqueFd& fd) {
  struct stat info {};
  if (fstat(fd.get(), &info) == 0 && S_ISDIR(info.st_mode)) {
    return source.empty() ? "titles.txt" : source + "/titles.txt";
  }
  return fs::path(source).replace_extension(".txt").generic_string();
}

}  // namespace

void WebServer::Handle(const Request& request, Response& response) {
  using Route = void (WebServer::*)(const Request&, Response&);
  static const std::map<std::pair<std::string, std::string>, Route> kRoutes = {
      {{"GET", "/api/state"}, &WebServer::State},
      {{"GET", "/api/events"}, &WebServer::Events},
      {{"GET", "/api/music"}, &WebServer::Music},
      {{"POST", "/api/preview"}, &WebServer::Preview},
      {{"POST", "/api/quick"}, &WebServer::Quick},
      {{"POST", "/api/import"}, &WebServer::Import},
      {{"POST", "/api/import-music"}, &WebServer::ImportMusic},
      {{"POST", "/api/titles-file"}, &WebServer::TitlesFileText},
      {{"POST", "/api/save-titles"}, &WebServer::SaveTitles},
      {{"POST", "/api/settings"}, &WebServer::SaveSettings},
      {{"POST", "/api/send"}, &WebServer::Send},
      {{"POST", "/api/stop"}, &WebServer::Stop}};
  static const std::map<std::string, std::string> kPage = {
      {"/", "index.html"}, {"/app.js", "app.js"}, {"/style.css", "style.css"}};
  const std::string method = request.method == "HEAD" ? "GET" : request.method;
  const auto page = kPage.find(request.path);
  const bool is_page = page != kPage.end() && method == "GET";
  if (!Admit(request, response, is_page)) return;
  if (is_page) {
    ServePage(request, response, page->second);
    return;
  }
  const auto route = kRoutes.find({method, request.path});
  if (route == kRoutes.end()) {
    Answer(response, {{"error", "no such page"}}, 404);
    return;
  }
  Guarded([this, &route](const Request& q, Response& r) { (this->*route->second)(q, r); }, request,
          response);
}

void WebServer::ServePage(const Request&, Response& response, const std::string& file) {
  static const std::map<std::string, std::string> kTypes = {
      {"index.html", "text/html; charset=utf-8"},
      {"app.js", "text/javascript; charset=utf-8"},
      {"style.css", "text/css; charset=utf-8"}};
  response.SetHeader("Content-Security-Policy",
                     "default-src 'self'; img-src 'self' data:; frame-ancestors 'none'");
  response.SetHeader("X-Frame-Options", "DENY");
  response.SetContent(page_.at(file), kTypes.at(file));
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
  response.SetHeader("X-Accel-Buffering", "no");
  response.type = "text/event-stream";
  response.next = [this, cursor] { return hub_.NextEvents(*cursor, kStreamWait); };
  response.ended = [this] {
    const std::lock_guard lock(streams_mutex_);
    --streams_;
  };
}

void WebServer::Music(const Request& request, Response& response) {
  const UniqueFd folder = music_.Open(request.Param("path"), O_PATH | O_DIRECTORY);
  if (!folder) {
    Answer(response, {{"error", "no such folder in the music folder"}}, 404);
    return;
  }
  const std::string shown = music_.RelativeOf(folder);
  json entries = json::array();
  for (const MusicFolder::Entry& entry : music_.List(shown)) {
    if (entry.folder || Importable(entry.name)) {
      entries.push_back({{"name", entry.name}, {"folder", entry.folder}});
    }
  }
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
  const json seq = SeqOf(body);
  const std::optional<std::string> answer =
      previews_->Run(page, [&](const std::atomic<bool>& cancelled) {
        const corvane::Preview preview = PreviewFiles(files, options, &cancelled);
        json view;
        {
          const std::lock_guard lock(translit_mutex_);
          view = DeckViewJson(disc, files, preview, translit_.get());
        }
        view["seq"] = seq;
        return JsonText(view);
      });
  if (!answer) {
    Answer(response, {{"stale", true}, {"seq", seq}});
    return;
  }
  response.SetContent(*answer, "application/json");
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
  view["seq"] = SeqOf(body);
  Answer(response, view);
}

void WebServer::Import(const Request& request, Response& response) {
  const std::string name = request.Param("name");
  if (name.empty() || name.size() > 255) throw BadRequest("the file's name is missing");
  const SettingsBase base = ReadSettingsBase(config_.settings_environment);
  Answer(response, ImportedJson(ImportUpload(name, request.body, ImportOptionsOf(request, nullptr),
                                             ReadingOf(base, config_.locale), music_)));
}

void WebServer::ImportMusic(const Request& request, Response& response) {
  const json body = BodyOf(request);
  const std::string relative = body.contains("path") ? Text(body["path"], 4096, "the path") : "";
  const ImportOptions options = ImportOptionsOf(request, &body);
  const UniqueFd source = music_.Open(relative, O_RDONLY | O_NONBLOCK);
  if (!source) {
    Answer(response, {{"error", "no such file or folder in the music folder"}}, 404);
    return;
  }
  const std::string shown = music_.RelativeOf(source);
  const SettingsBase base = ReadSettingsBase(config_.settings_environment);
  json answer = ImportedJson(
      ImportFromMusic(music_, source, shown, options, ReadingOf(base, config_.locale)));
  answer["source"] = shown;
  answer["save_as"] = SaveTarget(shown, source);
  Answer(response, answer);
}

void WebServer::TitlesFileText(const Request& request, Response& response) {
  const Disc disc = DiscOf(BodyOf(request));
  response.SetHeader("Content-Disposition", "attachment; filename=\"titles.txt\"");
  response.SetContent(TitlesFileOf(disc).text, "text/plain; charset=utf-8");
}

void WebServer::SaveTitles(const Request& request, Response& response) {
  const json body = BodyOf(request);
  const Disc disc = DiscOf(body);
  const std::string relative =
      body.contains("source") ? Text(body["source"], 4096, "the source") : "";
  const bool overwrite = Flag(body, "overwrite");
  const UniqueFd source = music_.Open(relative, O_PATH);
  if (!source) {
    Answer(response, {{"error", "the titles came from no file or folder of the music folder"}},
           404);
    return;
  }
  std::string target = SaveTarget(music_.RelativeOf(source), source);
  std::string error;
  switch (music_.Save(target, TitlesFileOf(disc).text, overwrite, error)) {
    case MusicFolder::Saved::kDone:
      Answer(response, {{"path", target}});
      return;
    case MusicFolder::Saved::kExists:
      Answer(response, {{"exists", true}, {"path", target}}, 409);
      return;
    case MusicFolder::Saved::kTaken:
      Answer(response, {{"error", "the titles file's place is taken by something else"}}, 409);
      return;
    case MusicFolder::Saved::kFailed:
      throw std::runtime_error(error);
  }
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
  SendRequest send{DiscOf(body),
                   {},
                   TracksOf(body),
                   body.contains("page") ? Text(body["page"], 64, "the page") : ""};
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
  if (!hub_.RequestStop()) {
    Answer(response, {{"error", "no run is on"}}, 409);
    return;
  }
  run_.Stop();
  Answer(response, {{"stopping", true}});
}

}  // namespace corvane::web
