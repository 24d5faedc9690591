// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace corvane::web {

/// The one run of the server as every open page sees it: which titles it sends, where it
/// stands, its console, its messages and its end. The run tells it what happens (on the
/// program's thread); each page's event stream waits here for what is new (on its own thread).
/// A page that falls behind gets where the run stands now, not every step on the way.
class RunHub {
 public:
  /// The run's titles, as the preview planned them, and how it goes.
  struct Plan {
    /// The page's table as sent ({"title", "tracks"}), so that every page can show it.
    nlohmann::json disc;
    /// The page that sent it (its own id), so that a page knows its own run from another's.
    std::string page;
    /// The titles in the order sent: {"track", "text"} (what is typed).
    nlohmann::json titles = nlohmann::json::array();
    double seconds = 0;  ///< the preview's time of the whole run
    double speed = 1;    ///< times a real deck's pace; 0 as fast as it goes
    bool simulate = false;
    std::string tracks;  ///< the run's --tracks, empty for all
  };
  /// Where the run stands: the title being sent (0-based, in the order sent), its character
  /// (the index in what is typed), and the time left from the title's start.
  struct Progress {
    int title = -1;
    int track = -1;
    std::optional<size_t> character;
    double left = 0;
    int done = 0;  ///< titles sent completely
  };

  /// Reserves the server's one run for a page; false when a run is on (or reserved).
  bool Reserve();
  /// Asks the run that is reserved or on to stop; false when none is. A stop asked for between
  /// the reservation and the run's start holds for that run.
  bool RequestStop();
  /// Whether the run reserved or on was asked to stop.
  bool stop_requested() const;
  /// Gives back a reservation whose run never started.
  void Release();
  /// The reserved run starts with `plan`; returns its number.
  int Start(Plan plan);
  void Update(const Progress& progress);
  void Console(std::string_view text);
  /// A line on the run's standard error: a message of the program, a damage notice.
  void Message(std::string line);
  /// The run ended, with the end report ({"how", "exit_code", "report", "to_check", ...}).
  void End(nlohmann::json report);
  /// Whether a run is reserved or on.
  bool busy() const;

  /// Where the run stands, for a page that asks once (and for tests): its plan, progress,
  /// console, messages and end report.
  nlohmann::json State() const;

  /// What one event stream has been sent so far.
  struct Cursor {
    int run = 0;
    uint64_t progress = 0;
    size_t console = 0;
    size_t messages = 0;
    bool ended = false;
  };
  /// The Server-Sent Events that bring `cursor` up to date, waiting up to `wait` for news;
  /// a comment line when nothing came, so that a closed connection is found; empty once the
  /// hub is closed.
  std::string NextEvents(Cursor& cursor, std::chrono::milliseconds wait);
  /// Ends every wait of NextEvents, for the server's end.
  void Close();

 private:
  bool NewsFor(const Cursor& cursor) const;
  std::string EventsFor(Cursor& cursor) const;
  nlohmann::json ProgressJson() const;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool closed_ = false;
  bool reserved_ = false;
  bool running_ = false;
  bool stop_requested_ = false;
  int run_ = 0;
  Plan plan_;
  Progress progress_;
  uint64_t progress_version_ = 0;
  std::string console_;
  std::vector<std::string> messages_;
  std::optional<nlohmann::json> end_;
};

/// One Server-Sent Event: "event: NAME", the data, and the blank line.
std::string SseEvent(std::string_view name, const nlohmann::json& data);

}  // namespace corvane::web
