// SPDX-License-Identifier: MIT
#include "web/preview_worker.h"

namespace corvane::web {

PreviewWorker::PreviewWorker() : thread_([this] { Work(); }) {}

PreviewWorker::~PreviewWorker() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    for (auto& [page, pending] : waiting_) pending->answer.set_value(std::nullopt);
    waiting_.clear();
    order_.clear();
    if (running_) running_->cancelled = true;
  }
  wake_.notify_all();
  thread_.join();
}

std::optional<std::string> PreviewWorker::Run(const std::string& page, Job job) {
  auto pending = std::make_shared<Pending>();
  pending->job = std::move(job);
  std::future<std::optional<std::string>> answer = pending->answer.get_future();
  {
    const std::lock_guard lock(mutex_);
    if (stopping_) return std::nullopt;
    if (running_ && running_page_ == page) running_->cancelled = true;
    const auto [at, fresh] = waiting_.try_emplace(page, pending);
    if (fresh) {
      order_.push_back(page);
    } else {
      at->second->answer.set_value(std::nullopt);  // dropped before it began
      at->second = pending;
    }
  }
  wake_.notify_one();
  return answer.get();
}

void PreviewWorker::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !order_.empty(); });
    if (stopping_) return;
    running_page_ = order_.front();
    order_.pop_front();
    running_ = waiting_.at(running_page_);
    waiting_.erase(running_page_);
    lock.unlock();
    std::optional<std::string> answer;
    try {
      answer = running_->job(running_->cancelled);
    } catch (...) {
      answer.reset();
    }
    lock.lock();
    running_->answer.set_value(running_->cancelled ? std::nullopt : std::move(answer));
    running_.reset();
  }
}

}  // namespace corvane::web
