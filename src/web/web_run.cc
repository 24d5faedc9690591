// SPDX-License-Identifier: MIT
#include "web/web_run.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "app/corvane_command.h"
#include "app/end_report.h"
#include "app/open_first.h"
#include "app/preview.h"
#include "app/sim_run.h"
#include "platform/dos.h"
#include "platform/host/monotonic_clock.h"
#include "platform/program_exit.h"
#include "platform/program_voice.h"
#include "transmit/host/host_transmitters.h"
#include "web/deck_view.h"
#include "web/line_stream.h"
#include "web/run_files.h"
#include "web/web_options.h"

namespace corvane::web {

using nlohmann::json;

struct WebRun::Prepared {
  RunFiles files;
  RunOptions options;
  Preview preview;
  std::vector<int> planned;
};

namespace {

/// How a run ended, as the page names it.
std::string HowName(RunEnd::How how) {
  switch (how) {
    case RunEnd::How::kDone:
      return "done";
    case RunEnd::How::kEsc:
      return "stopped";
    case RunEnd::How::kBreak:
    case RunEnd::How::kSignal:
      return "ended";
    case RunEnd::How::kUsageError:
      return "usage";
    default:
      return "error";
  }
}

/// Holds a simulated run's clock back to the pace of a real deck (`speed` times it; 0 not at
/// all), and brings in what stops it: the page's Stop as an Esc, and the server's ending signals
/// as the simulated PC's own, after which the rest of the run goes as fast as it can.
class Pacer {
 public:
  Pacer(Simulation& sim, double speed, const std::atomic<bool>& stop,
        TerminationSignal* termination, BreakSignal* break_signal)
      : sim_(sim),
        speed_(speed),
        stop_(stop),
        termination_(termination),
        break_(break_signal),
        start_ns_(MonotonicClock::ReadNanoseconds()) {}

  void operator()(MachineTime to) {
    if (!esc_sent_ && stop_.load()) {
      sim_.ScriptKey(sim_.now(), Dos::kEsc);
      esc_sent_ = true;
    }
    if (termination_ && !ended_) {
      if (const int signal_number = termination_->Take()) {
        sim_.ScriptTermination(sim_.now(), signal_number);
        ended_ = true;
      } else if (break_->Take()) {
        sim_.ScriptBreak(sim_.now());
        ended_ = true;
      }
    }
    if (speed_ <= 0 || ended_) return;
    const auto due =
        start_ns_ + static_cast<int64_t>(static_cast<double>(ToNanoseconds(to)) / speed_);
    if (due - MonotonicClock::ReadNanoseconds() < kLeastSleepNs) return;
    if (termination_) {
      termination_->SleepUntil(due, [this] { return break_->pending(); });
    } else {
      timespec until{due / 1'000'000'000, due % 1'000'000'000};
      clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
    }
  }

 private:
  /// Sleeps shorter than this are left for later: a play's ticks come every 600 µs.
  static constexpr int64_t kLeastSleepNs = 2'000'000;

  Simulation& sim_;
  double speed_;
  const std::atomic<bool>& stop_;
  TerminationSignal* termination_;
  BreakSignal* break_;
  int64_t start_ns_;
  bool esc_sent_ = false;
  bool ended_ = false;
};

}  // namespace

/// Tells the hub where the run stands, and keeps how it ended.
class WebRun::Notes final : public RunObserver {
 public:
  Notes(RunHub& hub, const Preview& preview, double pace)
      : hub_(hub), preview_(preview), pace_(pace) {}

  /// Called before every report to the hub, so the console has reached it first.
  std::function<void()> pull_console;

  void OnTitleStart(const RunTitle& title) override {
    progress_.title = started_;
    progress_.track = title.track;
    progress_.character.reset();
    const double left = static_cast<double>(preview_.LeftAtTitle(static_cast<size_t>(started_))) /
                        static_cast<double>(kUnitsPerSecond);
    progress_.left = pace_ > 0 ? left / pace_ : 0;
    ++started_;
    Tell();
  }
  void OnCharacter(const RunTitle&, size_t index) override {
    progress_.character = index;
    Tell();
  }
  void OnTitleEnd(const RunTitle&) override {
    ++progress_.done;
    progress_.character.reset();
    Tell();
  }
  void OnRunEnd(const RunEnd& end) override {
    end_ = end;
    if (pull_console) pull_console();
  }

  const RunEnd& end() const { return end_; }
  /// The end of a run that never started.
  void SetEnd(RunEnd end) { end_ = std::move(end); }
  int done() const { return progress_.done; }

 private:
  void Tell() {
    if (pull_console) pull_console();
    hub_.Update(progress_);
  }

  RunHub& hub_;
  const Preview& preview_;
  double pace_;
  RunHub::Progress progress_;
  int started_ = 0;
  RunEnd end_;
};

WebRun::WebRun(RunHub& hub, RunSetup setup) : hub_(hub), setup_(std::move(setup)) {}

WebRun::~WebRun() = default;

void WebRun::Log(std::string_view line) {
  if (setup_.log) *setup_.log << line << "\n" << std::flush;
}

void WebRun::Stop() {
  stop_ = true;
  const std::lock_guard lock(keys_mutex_);
  if (keys_ >= 0) {
    const char esc = static_cast<char>(Dos::kEsc);
    [[maybe_unused]] const ssize_t written = ::write(keys_, &esc, 1);
  }
}

namespace {

json PlanTitles(const Preview& preview, std::vector<int>& planned) {
  json titles = json::array();
  for (const SimRun::SentTitle& title : preview.run.sent_titles) {
    planned.push_back(title.track);
    const auto typed = preview.run.typed_titles.find(title.track);
    titles.push_back({{"track", title.track},
                      {"text", typed == preview.run.typed_titles.end() ? "" : typed->second}});
  }
  return titles;
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

/// The end for the page: how, the end report's lines, the titles that may be wrong, and the
/// tracks that sending the rest takes (those not sent completely, and those that may be wrong).
json EndJson(const RunEnd& end, int done, const std::vector<int>& planned,
             const std::string& report) {
  json to_check = json::array();
  std::set<int> again;
  for (const TitleToCheck& title : end.titles_to_check) {
    to_check.push_back({{"track", title.track}, {"text", title.text}});
    again.insert(title.track);
  }
  json rest = json::array();
  for (size_t i = 0; i < planned.size(); ++i) {
    if (static_cast<int>(i) >= done || again.count(planned[i]) > 0) rest.push_back(planned[i]);
  }
  return {{"how", HowName(end.how)},
          {"exit_code", end.exit_code},
          {"report", LinesOf(report)},
          {"to_check", to_check},
          {"sent", done},
          {"planned", planned},
          {"rest", rest}};
}

}  // namespace

RunEnd WebRun::Send(const SendRequest& request, const SettingsBase& base) {
  // A Stop that came since the run was reserved holds; one of an earlier run does not.
  stop_ = hub_.stop_requested();
  Prepared prepared;
  prepared.files = FilesFor(request.disc, base, request.changed, setup_.options);
  prepared.options = setup_.options;
  prepared.options.tracks = request.tracks;
  prepared.preview = PreviewFiles(prepared.files, prepared.options);
  RunHub::Plan plan;
  plan.disc = DiscJson(request.disc);
  plan.page = request.page;
  plan.titles = PlanTitles(prepared.preview, prepared.planned);
  plan.seconds = static_cast<double>(prepared.preview.Total()) / kUnitsPerSecond;
  plan.speed = setup_.simulate ? setup_.speed : 1;
  plan.simulate = setup_.simulate;
  plan.tracks = request.tracks ? request.tracks->Text() : "";
  hub_.Start(plan);

  CallbackStream err(CallbackStream::Unit::kLines, [this](std::string_view line) {
    if (!IsNoSettingsFileNote(line)) hub_.Message(std::string(line));
    Log(line);
  });
  if (!prepared.preview.Sends()) {
    // Nothing to send: an option the titles cannot satisfy, or no titles at all.
    const std::string why =
        !prepared.preview.err.empty()
            ? prepared.preview.err
            : kCorvane.Message("nothing to send: the table has no titles") + "\n";
    err << why << std::flush;
    RunEnd end;
    end.how = RunEnd::How::kUsageError;
    end.exit_code = kUsageExitCode;
    hub_.End(EndJson(end, 0, {}, why));
    return end;
  }
  Notes notes(hub_, prepared.preview, setup_.simulate ? setup_.speed : 1);
  std::ostringstream report_text;
  EndReport report(report_text, prepared.planned, kTitlesName, request.tracks);
  report.SpeakToAPage();
  RunObservers observers{&notes, &report};
  if (setup_.simulate) {
    Simulate(prepared, observers, err);
  } else {
    OnHost(prepared, observers, notes, err);
  }
  // The run has ended and the observers were told: the end report is whole.
  err.flush();
  for (const std::string& line : LinesOf(report_text.str())) Log(line);
  json end = EndJson(notes.end(), notes.done(), prepared.planned, report_text.str());
  if (setup_.simulate) end["deck"] = last_deck_;
  hub_.End(end);
  return notes.end();
}

void WebRun::Simulate(const Prepared& prepared, RunObserver& observers, std::ostream& err) {
  CallbackStream console(CallbackStream::Unit::kPieces,
                         [this](std::string_view text) { hub_.Console(text); });
  const SimRun run = RunOnVirtualDeck(
      prepared.files.Args(), err, nullptr,
      [&](Simulation& sim) {
        prepared.files.AddTo(sim);
        for (const SimStall& stall : setup_.stalls) {
          sim.ScriptStallInPlay(stall.code, stall.tick,
                                static_cast<MachineTime>(stall.ms * kUnitsPerMillisecond));
        }
        sim.SetPace(Pacer(sim, setup_.speed, stop_, setup_.termination, setup_.break_signal));
      },
      prepared.options, &console, &observers);
  json tracks = json::object();
  for (const auto& [track, title] : run.track_titles) tracks[std::to_string(track)] = title;
  last_deck_ = {{"disc", run.disc_title ? json(*run.disc_title) : json(nullptr)},
                {"tracks", tracks}};
}

void WebRun::OnHost(const Prepared& prepared, RunObserver& observers, Notes& notes,
                    std::ostream& err) {
  int keys[2];
  const int console = memfd_create("corvane-console", MFD_CLOEXEC);
  if (console < 0 || pipe2(keys, O_CLOEXEC | O_NONBLOCK) != 0) {
    if (console >= 0) ::close(console);
    kCorvaneWeb.Say(err, "cannot make the run's console and keyboard");
    notes.SetEnd({RunEnd::How::kRunTimeError, kNoTransmitterExitCode, 0, "", {}});
    return;
  }
  off_t console_read = 0;
  notes.pull_console = [&] {
    char buffer[4096];
    ssize_t n;
    while ((n = ::pread(console, buffer, sizeof buffer, console_read)) > 0) {
      hub_.Console(std::string_view(buffer, static_cast<size_t>(n)));
      console_read += n;
    }
  };
  {
    const std::lock_guard lock(keys_mutex_);
    keys_ = keys[1];
  }
  if (stop_) Stop();  // a Stop that came while the run was prepared
  MemoryFiles files(prepared.files);
  HostPlatform::Options platform;
  platform.input_fd = keys[0];
  platform.output_fd = console;
  platform.files = &files;
  platform.notices = &err;
  NoPort nowhere;
  // The parallel port is opened here, on the program's thread, before the platform starts the
  // thread that plays it; any other transmitter by the run itself, before its first code (the
  // sound card too: the page tells no rate).
  const HostTransmitters transmitters;
  OpenedFirst first = OpenFirst(prepared.preview.run.settings, setup_.port_library, transmitters,
                                err, /*pulses=*/false);
  if (first.problem.empty()) {
    platform.transmitters = transmitters;
    RunOnHost(prepared.files.Args(), prepared.options,
              first.port ? static_cast<PortDevice&>(*first.port) : nowhere, platform, err,
              observers);
  } else {
    kCorvane.Say(err, first.problem);
    kCorvaneWeb.Say(err,
                    "nothing was sent; corvane-web --simulate tries the page with the virtual "
                    "deck");
    notes.SetEnd({RunEnd::How::kRunTimeError, kNoTransmitterExitCode, 0, first.problem, {}});
  }
  notes.pull_console();
  notes.pull_console = nullptr;
  {
    const std::lock_guard lock(keys_mutex_);
    keys_ = -1;
  }
  ::close(keys[1]);
  ::close(keys[0]);
  ::close(console);
}

}  // namespace corvane::web
