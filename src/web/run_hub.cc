// SPDX-License-Identifier: MIT
#include "web/run_hub.h"

#include "web/deck_view.h"

namespace corvane::web {

using nlohmann::json;

/// A run's console is bounded by the disc (255 titles of at most 255 characters, echoed once)
/// and its messages by the codes; past this the stream keeps only what came first.
constexpr size_t kMostConsole = 1 << 20;
constexpr size_t kMostMessages = 1000;

std::string SseEvent(std::string_view name, const json& data) {
  return "event: " + std::string(name) + "\ndata: " + JsonText(data) + "\n\n";
}

bool RunHub::Reserve() {
  const std::lock_guard lock(mutex_);
  if (reserved_ || running_ || closed_) return false;
  reserved_ = true;
  stop_requested_ = false;
  return true;
}

bool RunHub::RequestStop() {
  const std::lock_guard lock(mutex_);
  if (!reserved_ && !running_) return false;
  stop_requested_ = true;
  return true;
}

bool RunHub::stop_requested() const {
  const std::lock_guard lock(mutex_);
  return stop_requested_;
}

void RunHub::Release() {
  const std::lock_guard lock(mutex_);
  reserved_ = false;
}

int RunHub::Start(Plan plan) {
  {
    const std::lock_guard lock(mutex_);
    reserved_ = false;
    running_ = true;
    ++run_;
    plan_ = std::move(plan);
    progress_ = {};
    ++progress_version_;
    console_.clear();
    messages_.clear();
    end_.reset();
  }
  changed_.notify_all();
  return run_;
}

void RunHub::Update(const Progress& progress) {
  {
    const std::lock_guard lock(mutex_);
    progress_ = progress;
    ++progress_version_;
  }
  changed_.notify_all();
}

void RunHub::Console(std::string_view text) {
  if (text.empty()) return;
  {
    const std::lock_guard lock(mutex_);
    console_.append(text.substr(0, kMostConsole - std::min(console_.size(), kMostConsole)));
  }
  changed_.notify_all();
}

void RunHub::Message(std::string line) {
  {
    const std::lock_guard lock(mutex_);
    if (messages_.size() < kMostMessages) messages_.push_back(std::move(line));
  }
  changed_.notify_all();
}

void RunHub::End(json report) {
  {
    const std::lock_guard lock(mutex_);
    running_ = false;
    reserved_ = false;
    end_ = std::move(report);
    (*end_)["run"] = run_;
  }
  changed_.notify_all();
}

bool RunHub::busy() const {
  const std::lock_guard lock(mutex_);
  return reserved_ || running_;
}

json RunHub::ProgressJson() const {
  return {{"run", run_},
          {"title", progress_.title},
          {"titles", plan_.titles.size()},
          {"track", progress_.track},
          {"character", progress_.character ? json(*progress_.character) : json(nullptr)},
          {"left", progress_.left},
          {"done", progress_.done}};
}

namespace {

json PlanJson(int run, const RunHub::Plan& plan, bool running) {
  return {{"run", run},          {"running", running},        {"disc", plan.disc},
          {"page", plan.page},   {"titles", plan.titles},     {"seconds", plan.seconds},
          {"speed", plan.speed}, {"simulate", plan.simulate}, {"tracks", plan.tracks}};
}

}  // namespace

json RunHub::State() const {
  const std::lock_guard lock(mutex_);
  json state;
  state["busy"] = reserved_ || running_;
  if (run_ == 0) return state;
  state["plan"] = PlanJson(run_, plan_, running_);
  state["progress"] = ProgressJson();
  state["console"] = console_;
  state["messages"] = messages_;
  state["end"] = end_ ? *end_ : json(nullptr);
  return state;
}

bool RunHub::NewsFor(const Cursor& cursor) const {
  return closed_ || cursor.run != run_ ||
         (run_ != 0 && (cursor.progress != progress_version_ || cursor.console != console_.size() ||
                        cursor.messages != messages_.size() || cursor.ended != end_.has_value()));
}

std::string RunHub::EventsFor(Cursor& cursor) const {
  std::string events;
  if (cursor.run != run_) {
    cursor = {run_, 0, 0, 0, false};
    events += SseEvent("run", PlanJson(run_, plan_, running_));
  }
  if (run_ == 0) return events;
  if (cursor.console != console_.size()) {
    events += SseEvent("console", {{"run", run_}, {"text", console_.substr(cursor.console)}});
    cursor.console = console_.size();
  }
  for (; cursor.messages < messages_.size(); ++cursor.messages) {
    events += SseEvent("message", {{"run", run_}, {"text", messages_[cursor.messages]}});
  }
  if (cursor.progress != progress_version_) {
    events += SseEvent("progress", ProgressJson());
    cursor.progress = progress_version_;
  }
  if (end_ && !cursor.ended) {
    events += SseEvent("end", *end_);
    cursor.ended = true;
  }
  return events;
}

std::string RunHub::NextEvents(Cursor& cursor, std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  if (!changed_.wait_for(lock, wait, [&] { return NewsFor(cursor); })) return ": idle\n\n";
  if (closed_) return {};
  return EventsFor(cursor);
}

void RunHub::Close() {
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
}

}  // namespace corvane::web
