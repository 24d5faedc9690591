// SPDX-License-Identifier: MIT
#include "web/preview_worker.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace corvane::web {
namespace {

TEST(PreviewWorkerTest, ANewerPreviewOfAPageCancelsTheOneRunningAndDropsTheOneWaiting) {
  PreviewWorker worker;
  std::promise<void> running, cancelled_seen, release;
  std::shared_future<void> released = release.get_future().share();
  auto first = std::async(std::launch::async, [&] {
    return worker.Run("page", [&](const std::atomic<bool>& cancelled) {
      running.set_value();
      while (!cancelled.load()) std::this_thread::yield();  // until the second one asks
      cancelled_seen.set_value();
      released.wait();
      return std::string("first");
    });
  });
  running.get_future().wait();
  // Another page's preview waits its turn and is not touched.
  auto other = std::async(std::launch::async, [&] {
    return worker.Run("other", [](const std::atomic<bool>&) { return std::string("other"); });
  });
  auto second = std::async(std::launch::async, [&] {
    return worker.Run("page", [](const std::atomic<bool>&) { return std::string("second"); });
  });
  cancelled_seen.get_future().wait();
  auto third = std::async(std::launch::async, [&] {
    return worker.Run("page", [](const std::atomic<bool>&) { return std::string("third"); });
  });
  EXPECT_EQ(second.get(), std::nullopt);  // dropped before it began
  release.set_value();
  EXPECT_EQ(first.get(), std::nullopt);  // its answer came too late
  EXPECT_EQ(other.get(), "other");
  EXPECT_EQ(third.get(), "third");
}

}  // namespace
}  // namespace corvane::web
