// Lanes of the background pool: each kind of long work keeps to its share, and work given
// to the pool directly never waits behind them.
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/threads.h"
#include "engine/work_lane.h"
#include "support/run_task.h"

namespace engine {
namespace {

using testing_support::processEventsUntil;
using testing_support::runTask;

// Jobs that hold their thread until the gate opens; the gate opens, and every job has
// ended, before the test goes on.
class HeldJobs {
 public:
  ~HeldJobs() {
    open();
    while (ended_ < started_) std::this_thread::yield();
  }

  std::function<void()> job() {
    ++started_;
    return [this, opened = opened_] {
      ++running_;
      int now = running_;
      for (int most = mostAtOnce_; now > most && !mostAtOnce_.compare_exchange_weak(most, now);) {
      }
      opened.wait();
      --running_;
      ++ended_;
    };
  }
  void open() {
    std::call_once(opening_, [this] { gate_.set_value(); });
  }
  // Waits until `count` jobs hold their threads.
  bool waitUntilRunning(int count) {
    return processEventsUntil([&] { return running_ == count; });
  }
  int running() const { return running_; }
  int mostAtOnce() const { return mostAtOnce_; }
  int ended() const { return ended_; }

 private:
  std::promise<void> gate_;
  const std::shared_future<void> opened_ = gate_.get_future().share();
  std::once_flag opening_;
  std::atomic<int> started_ = 0;
  std::atomic<int> running_ = 0;
  std::atomic<int> mostAtOnce_ = 0;
  std::atomic<int> ended_ = 0;
};

TEST(WorkLane, RunsAtMostItsShareAtOnceAndTheRestInTurn) {
  const WorkLane lane(2);
  HeldJobs held;
  for (int i = 0; i < 5; ++i) lane.run(held.job());
  ASSERT_TRUE(held.waitUntilRunning(2));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(held.running(), 2) << "a third job took a thread beyond the lane's share";
  held.open();
  EXPECT_TRUE(processEventsUntil([&] { return held.ended() == 5; }));
  EXPECT_EQ(held.mostAtOnce(), 2);
}

// A long job that takes turns holds back the jobs after it for a turn, not until its end:
// it rests while they run, and goes on after them. A job that gives no turns keeps its place.
TEST(WorkLane, ALongJobThatTakesTurnsLetsTheJobsAfterItRun) {
  const WorkLane lane(1);
  std::atomic<bool> laterRan = false;
  std::atomic<bool> longEnded = false;
  std::atomic<bool> longStarted = false;
  // Bounded, so that a lane that never lets the later job in fails the test instead of
  // holding it.
  lane.run([&] {
    longStarted = true;
    const auto giveUp = std::chrono::steady_clock::now() + 30 * WorkLane::kTurn;
    while (!laterRan && std::chrono::steady_clock::now() < giveUp) {
      EXPECT_TRUE(WorkLane::takeTurn());
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    longEnded = true;
  });
  ASSERT_TRUE(processEventsUntil([&] { return longStarted.load(); }));
  lane.run([&] {
    EXPECT_FALSE(longEnded) << "the later job waited for the long one's end";
    laterRan = true;
  });
  EXPECT_TRUE(processEventsUntil([&] { return longEnded.load(); }, 40 * WorkLane::kTurn));
  EXPECT_TRUE(laterRan);
  EXPECT_TRUE(WorkLane::takeTurn()) << "outside a lane job: at once, while the lanes are open";
}

// A lane job that shares its work out keeps to the lane's share with its helpers.
TEST(WorkLane, ForEachIndexHelpersKeepToTheLanesShare) {
  const WorkLane lane(2);
  std::atomic<int> running = 0;
  std::atomic<int> mostAtOnce = 0;
  std::atomic<int> calls = 0;
  std::function<int()> job = [&] {
    lane.forEachIndex(400, 1, [&](std::size_t) {
      const int now = ++running;
      for (int most = mostAtOnce; now > most && !mostAtOnce.compare_exchange_weak(most, now);) {
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      --running;
      ++calls;
    });
    return 0;
  };
  runTask(lane.onBackground(std::move(job)));
  EXPECT_EQ(calls, 400);
  EXPECT_LE(mostAtOnce, 2);
}

// However many lane jobs stall, together they hold one thread of the pool fewer than it has,
// so a recording's set-up, given to the pool directly, still runs.
TEST(WorkLane, StalledLanesLeaveAThreadForWorkOutsideThem) {
  std::vector<WorkLane> lanes(4);
  HeldJobs held;
  const int laneThreads = backgroundThreadCount() - 1;
  for (int i = 0; i < 4 * backgroundThreadCount(); ++i) lanes[i % lanes.size()].run(held.job());
  ASSERT_TRUE(held.waitUntilRunning(laneThreads));

  std::function<int()> direct = [] { return 7; };
  EXPECT_EQ(runTask(onBackground(std::move(direct))), 7);
  EXPECT_EQ(held.running(), laneThreads);

  // Lane work waits, even in a lane of its own, until a stalled lane gives a thread back.
  const WorkLane idle;
  std::function<int()> laneJob = [] { return 8; };
  auto waiting = idle.onBackground(std::move(laneJob));
  EXPECT_FALSE(processEventsUntil([&] { return waiting.isReady(); }, std::chrono::milliseconds(50)))
      << "ran beyond the lanes' threads";
  held.open();
  EXPECT_EQ(runTask(std::move(waiting)), 8);
}

}  // namespace
}  // namespace engine
