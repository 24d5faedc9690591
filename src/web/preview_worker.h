// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace corvane::web {

/// Runs the previews the pages ask for on a thread of its own, one at a time, so that no request
/// thread is held up by another page's preview, and drops the stale ones: a page that types
/// faster than previews run gets the preview of what it has now, not of every key on the way.
class PreviewWorker {
 public:
  /// A preview: runs on the worker's thread. `cancelled` turns true once a newer job of the same
  /// page came; the job should then end as soon as it can, and its answer is thrown away.
  using Job = std::function<std::string(const std::atomic<bool>& cancelled)>;

  PreviewWorker();
  /// Answers every waiting job with nothing and ends the thread after the job it runs.
  ~PreviewWorker();
  PreviewWorker(const PreviewWorker&) = delete;
  PreviewWorker& operator=(const PreviewWorker&) = delete;

  /// Runs `job` and returns its answer, waiting for it; nullopt when a newer job of the same
  /// `page` came before this one ended (it was then dropped, or cancelled as it ran).
  std::optional<std::string> Run(const std::string& page, Job job);

 private:
  struct Pending {
    Job job;
    std::promise<std::optional<std::string>> answer;
    std::atomic<bool> cancelled{false};
  };
  void Work();

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  /// The newest job of each page that waits, and the pages in the order they asked.
  std::map<std::string, std::shared_ptr<Pending>> waiting_;
  std::deque<std::string> order_;
  /// The job that runs now, and its page.
  std::shared_ptr<Pending> running_;
  std::string running_page_;
  std::thread thread_;
};

}  // namespace corvane::web
