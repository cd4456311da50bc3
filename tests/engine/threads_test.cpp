// Background work and its way back to the main thread.
#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include "engine/threads.h"
#include "support/run_task.h"

namespace engine {
namespace {

using testing_support::processEventsUntil;
using testing_support::runTask;

// Compares the calling thread with the thread that owns the application object, so it assumes a
// QCoreApplication exists; instance() is used without a null check.
bool onMainThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

TEST(OnBackground, RunsOffTheMainThreadAndResumesOnIt) {
  // The job reports where it ran, and the coroutine checks again after the co_await, so one string
  // captures both threads.
  auto task = []() -> QCoro::Task<std::string> {
    std::function<bool()> job = [] { return onMainThread(); };
    const bool jobOnMain = co_await onBackground(std::move(job));
    co_return std::string(jobOnMain ? "job on main" : "job off main") +
        (onMainThread() ? ", resumed on main" : ", resumed off main");
  };
  // Both halves must match: the job saw a thread other than the main one, and the code after
  // co_await saw the main thread again.
  EXPECT_EQ(runTask(task()), "job off main, resumed on main");
}

TEST(OnBackground, RethrowsTheJobsFailureOnTheMainThread) {
  auto task = []() -> QCoro::Task<std::string> {
    // The exception is thrown on whichever thread runs the job, yet the test expects it to come
    // out of the co_await below.
    std::function<void()> job = [] { throw std::runtime_error("disk gone"); };
    try {
      co_await onBackground(std::move(job));
    } catch (const std::runtime_error& failure) {
      // The suffix records the thread the catch block ran on, so "(pool)" would show a rethrow on
      // the wrong thread.
      co_return std::string(failure.what()) + (onMainThread() ? " (main)" : " (pool)");
    }
    // Reached only if the await returned normally, so a lost exception fails the test with a
    // readable value.
    co_return std::string("no failure");
  };
  EXPECT_EQ(runTask(task()), "disk gone (main)");
}

TEST(OnBackground, ValuesThatOnlyMoveComeBack) {
  auto task = []() -> QCoro::Task<std::unique_ptr<int>> {
    std::function<std::unique_ptr<int>()> job = [] { return std::make_unique<int>(42); };
    // The unique_ptr is moved out of the awaited result and into the coroutine's return value; it
    // is never copied.
    co_return co_await onBackground(std::move(job));
  };
  // std::function needs a copyable job, but the result only has to move.
  EXPECT_EQ(*runTask(task()), 42);
}

TEST(PostToMain, WorkFromOtherThreadsRunsOnTheMainThreadInOrder) {
  std::vector<int> order;
  // Atomic because this flag records exactly the case of the closure running on a thread other
  // than the main one.
  std::atomic<bool> allOnMain = true;
  std::thread poster([&] {
    for (int i = 0; i < 50; ++i) {
      postToMain([&, i] {
        if (!onMainThread()) allOnMain = false;
        order.push_back(i);
      });
    }
  });
  // Joining first queues all 50 posts before the main thread handles any events, so the order
  // check covers the whole batch.
  poster.join();
  // ASSERT rather than EXPECT, so the loop below never reads order past its end when fewer than 50
  // arrived.
  ASSERT_TRUE(processEventsUntil([&] { return order.size() == 50; }));
  EXPECT_TRUE(allOnMain);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
}

TEST(PostToMain, AFailingPieceOfWorkDoesNotStopTheRest) {
  bool ranAfter = false;
  // This work throws while the event loop runs it; the test expects the next posted piece to run
  // anyway.
  postToMain([] { throw std::runtime_error("posted work failed"); });
  postToMain([&] { ranAfter = true; });
  EXPECT_TRUE(processEventsUntil([&] { return ranAfter; }));
}

TEST(RunInBackground, RunsEveryJobEvenWithMoreJobsThanThreads) {
  // Four times the ideal thread count, for example 32 jobs on 8 cores, so jobs outnumber threads.
  const int jobs = QThread::idealThreadCount() * 4;
  // Atomic because pool threads increment it concurrently while the main thread reads it.
  std::atomic<int> done = 0;
  for (int i = 0; i < jobs; ++i) runInBackground([&] { ++done; });
  EXPECT_TRUE(processEventsUntil([&] { return done == jobs; }));
}

TEST(ForEachIndex, CallsEveryIndexOnceAndReturnsWhenAllAreDone) {
  // A count of 0 checks that an empty range returns without calling the callback at all.
  for (const std::size_t count : {0, 1, 15, 1000}) {
    // One atomic counter per index, since different threads may handle different indexes.
    std::vector<std::atomic<int>> calls(count);
    forEachIndex(count, 4, [&](std::size_t index) { ++calls[index]; });
    for (std::size_t index = 0; index < count; ++index) ASSERT_EQ(calls[index], 1) << index;
  }
}

TEST(ForEachIndex, RethrowsAFailureOnlyAfterEveryIndexHasRun) {
  std::atomic<int> calls = 0;
  EXPECT_THROW(forEachIndex(200, 1,
                            [&](std::size_t index) {
                              ++calls;
                              // Indexes 7, 57, 107 and 157 throw, so the call fails four times
                              // within its 200 indexes.
                              if (index % 50 == 7) throw std::runtime_error("unreadable");
                            }),
               std::runtime_error);
  // All 200 calls still happened, so the first failure neither cancelled nor skipped the remaining
  // indexes.
  EXPECT_EQ(calls, 200);
}

TEST(ForEachIndex, APoolBusyWithLongWorkDoesNotHoldTheCallerUp) {
  // Every pool thread waits for the test, so no helper job can start.
  std::promise<void> release;
  const std::shared_future<void> released = release.get_future().share();
  std::atomic<int> blocked = 0;
  const int poolThreads = backgroundThreadCount();
  for (int i = 0; i < poolThreads; ++i) {
    // Captures the shared_future by value, so each job waits on its own copy; the counter is
    // shared by reference.
    runInBackground([&blocked, released] {
      ++blocked;
      released.wait();
    });
  }
  while (blocked < poolThreads) std::this_thread::yield();

  std::atomic<int> calls = 0;
  // Run on a separate thread, so a caller waiting on helpers shows up as a timeout instead of
  // hanging the test.
  auto scan = std::async(std::launch::async, [&] {
    forEachIndex(1000, 1, [&](std::size_t) { ++calls; });
  });
  const bool returned = scan.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  // The pool is released before the results are checked, so the blocked jobs end even when the
  // scan timed out.
  release.set_value();
  // Waits for the scan to finish, so its lambda stops touching calls before calls is read and
  // destroyed.
  scan.wait();
  EXPECT_TRUE(returned) << "waited for jobs the busy pool had not started";
  EXPECT_EQ(calls, 1000);
}

}  // namespace
}  // namespace engine
