// The lanes' share of the background pool.
#include "engine/work_lane.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace engine {

namespace detail {

// A job that gave its place to others and waits for its turn to come round again; set
// when it has. Guarded by the scheduler's mutex.
struct Resumption {
  bool due = false;
};

// A waiting entry of a lane: a job that has not started, or one that waits to go on.
struct LaneEntry {
  std::function<void()> job;
  std::shared_ptr<Resumption> resumption;
};

// The jobs of one lane. Its counts are guarded by the scheduler's mutex.
class LaneQueue {
 public:
  explicit LaneQueue(int share) : share(std::max(share, 1)) {}

  const int share;
  int running = 0;
  int resting = 0;  // jobs that gave their place and wait for it
  std::deque<LaneEntry> waiting;
};

}  // namespace detail

namespace {

using detail::LaneEntry;
using detail::LaneQueue;
using detail::Resumption;

class LaneScheduler;

// Set once the lanes close at exit; trivially destructible, so jobs still running may read
// it after the scheduler's holder is gone.
std::atomic<bool> lanesClosed{false};

// The lane job that this thread runs, for takeTurn().
struct RunningJob {
  std::shared_ptr<LaneScheduler> scheduler;
  std::shared_ptr<LaneQueue> lane;
  std::chrono::steady_clock::time_point turnBegan;
};
thread_local RunningJob* runningJob = nullptr;

// Starts lane jobs on the pool while their lane and all lanes together have room, taking
// the lanes in turn so that a busy one does not keep the others waiting. Jobs hold the
// scheduler, so it outlives the last of them; closed at exit, it starts no more.
class LaneScheduler : public std::enable_shared_from_this<LaneScheduler> {
 public:
  // The lanes together run at most `budget` jobs.
  explicit LaneScheduler(int budget) : budget_(std::max(budget, 1)) {}

  int budget() const { return budget_; }

  void add(std::shared_ptr<LaneQueue> lane) {
    const std::lock_guard lock(mutex_);
    lanes_.push_back(std::move(lane));
  }

  void submit(LaneQueue& lane, std::function<void()> job) {
    {
      const std::lock_guard lock(mutex_);
      lane.waiting.push_back({std::move(job), nullptr});
    }
    startWhatFits();
  }

  // Resting jobs go on, to see the close and end.
  void close() {
    {
      const std::lock_guard lock(mutex_);
      closed_ = true;
      lanesClosed = true;
    }
    resumed_.notify_all();
  }

  // See WorkLane::takeTurn.
  bool takeTurn(RunningJob& job) {
    const auto now = std::chrono::steady_clock::now();
    if (now - job.turnBegan < WorkLane::kTurn) return !lanesClosed;
    std::unique_lock lock(mutex_);
    if (closed_) return false;
    LaneQueue& lane = *job.lane;
    // Nobody to give the place to, or enough jobs resting already (each holds its state).
    if (lane.waiting.empty() || lane.resting >= lane.share) {
      job.turnBegan = now;
      return true;
    }
    auto resumption = std::make_shared<Resumption>();
    --lane.running;
    --running_;
    ++lane.resting;
    lane.waiting.push_back({nullptr, resumption});
    lock.unlock();
    startWhatFits();
    detail::leavePoolWhileWaiting();
    lock.lock();
    resumed_.wait(lock, [&] { return resumption->due || closed_; });
    if (!resumption->due) {
      // Closed while resting: counted as running again, as the job's end expects.
      ++lane.running;
      ++running_;
      --lane.resting;
    }
    const bool open = !closed_;
    lock.unlock();
    detail::rejoinPool();
    job.turnBegan = std::chrono::steady_clock::now();
    return open;
  }

 private:
  struct Start {
    std::shared_ptr<LaneQueue> lane;
    std::function<void()> job;
  };

  // The lane job that this thread runs, while it runs.
  class Running {
   public:
    Running(std::shared_ptr<LaneScheduler> scheduler, std::shared_ptr<LaneQueue> lane)
        : job_{std::move(scheduler), std::move(lane), std::chrono::steady_clock::now()} {
      runningJob = &job_;
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
    ~Running() { runningJob = nullptr; }

   private:
    RunningJob job_;
  };

  // Ends a job's count in its lane when the job ends, however it ends.
  class Finished {
   public:
    Finished(LaneScheduler& scheduler, LaneQueue& lane) : scheduler_(scheduler), lane_(lane) {}
    Finished(const Finished&) = delete;
    Finished& operator=(const Finished&) = delete;
    ~Finished() { scheduler_.finished(lane_); }

   private:
    LaneScheduler& scheduler_;
    LaneQueue& lane_;
  };

  void startWhatFits() {
    std::vector<Start> starts;
    bool resumed = false;
    {
      const std::lock_guard lock(mutex_);
      while (!closed_ && running_ < budget_) {
        std::optional<std::pair<std::shared_ptr<LaneQueue>, LaneEntry>> next = takeNextLocked();
        if (!next) break;
        auto& [lane, entry] = *next;
        if (entry.resumption) {
          // A resting job goes on on its own thread.
          entry.resumption->due = true;
          resumed = true;
        } else {
          starts.push_back({std::move(lane), std::move(entry.job)});
        }
      }
    }
    if (resumed) resumed_.notify_all();
    // Handed to the pool outside the lock: the pool's own lock is never taken inside ours.
    for (Start& start : starts) {
      runInBackground([self = shared_from_this(), lane = std::move(start.lane),
                       job = std::move(start.job)] {
        const Finished done(*self, *lane);
        const Running running(self, lane);
        job();
      });
    }
  }

  // The first waiting entry of the next lane in turn that has room, counted as running.
  std::optional<std::pair<std::shared_ptr<LaneQueue>, LaneEntry>> takeNextLocked() {
    for (std::size_t tried = 0; tried < lanes_.size(); ++tried) {
      const std::shared_ptr<LaneQueue>& lane = lanes_[nextLane_];
      nextLane_ = (nextLane_ + 1) % lanes_.size();
      if (lane->waiting.empty() || lane->running >= lane->share) continue;
      ++lane->running;
      ++running_;
      LaneEntry entry = std::move(lane->waiting.front());
      lane->waiting.pop_front();
      if (entry.resumption) --lane->resting;
      return std::pair{lane, std::move(entry)};
    }
    return std::nullopt;
  }

  void finished(LaneQueue& lane) {
    {
      const std::lock_guard lock(mutex_);
      --lane.running;
      --running_;
    }
    startWhatFits();
  }

  const int budget_;

  // Guarded by mutex_.
  std::mutex mutex_;
  std::vector<std::shared_ptr<LaneQueue>> lanes_;  // every lane made; there are few
  std::size_t nextLane_ = 0;
  int running_ = 0;
  bool closed_ = false;
  std::condition_variable resumed_;  // a resting job's turn has come, or the lanes closed
};

// The one scheduler. Made after the pool, so that it is closed at exit before the pool
// waits for the jobs still running.
LaneScheduler& scheduler() {
  struct Holder {
    std::shared_ptr<LaneScheduler> scheduler =
        std::make_shared<LaneScheduler>(backgroundThreadCount() - 1);
    ~Holder() { scheduler->close(); }
  };
  static Holder holder;
  return *holder.scheduler;
}

}  // namespace

WorkLane::WorkLane(int share) : queue_(std::make_shared<LaneQueue>(share)) {
  scheduler().add(queue_);
}

int WorkLane::defaultShare() { return (scheduler().budget() + 1) / 2; }

void WorkLane::run(std::function<void()> job) const { scheduler().submit(*queue_, std::move(job)); }

void WorkLane::forEachIndex(std::size_t count, std::size_t indicesPerJob,
                            std::function<void(std::size_t index)> work) const {
  detail::forEachIndex(count, indicesPerJob, std::move(work), submitter());
}

bool WorkLane::takeTurn() {
  if (runningJob == nullptr) return !lanesClosed;
  return runningJob->scheduler->takeTurn(*runningJob);
}

detail::Submit WorkLane::submitter() const {
  return [lane = *this](std::function<void()> job) { lane.run(std::move(job)); };
}

}  // namespace engine
