// The lanes' share of the background pool.
#include "engine/work_lane.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace engine {

namespace detail {

// The jobs of one lane. Its counts are guarded by the scheduler's mutex.
class LaneQueue {
 public:
  explicit LaneQueue(int share) : share(std::max(share, 1)) {}

  const int share;
  int running = 0;
  std::deque<std::function<void()>> waiting;
};

}  // namespace detail

namespace {

using detail::LaneQueue;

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
      lane.waiting.push_back(std::move(job));
    }
    startWhatFits();
  }

  void close() {
    const std::lock_guard lock(mutex_);
    closed_ = true;
  }

 private:
  struct Start {
    std::shared_ptr<LaneQueue> lane;
    std::function<void()> job;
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
    {
      const std::lock_guard lock(mutex_);
      while (!closed_ && running_ < budget_) {
        std::optional<Start> next = takeNextLocked();
        if (!next) break;
        starts.push_back(std::move(*next));
      }
    }
    // Handed to the pool outside the lock: the pool's own lock is never taken inside ours.
    for (Start& start : starts) {
      runInBackground([self = shared_from_this(), lane = std::move(start.lane),
                       job = std::move(start.job)] {
        const Finished done(*self, *lane);
        job();
      });
    }
  }

  // The first waiting job of the next lane in turn that has room, counted as running.
  std::optional<Start> takeNextLocked() {
    for (std::size_t tried = 0; tried < lanes_.size(); ++tried) {
      const std::shared_ptr<LaneQueue>& lane = lanes_[nextLane_];
      nextLane_ = (nextLane_ + 1) % lanes_.size();
      if (lane->waiting.empty() || lane->running >= lane->share) continue;
      ++lane->running;
      ++running_;
      Start start{lane, std::move(lane->waiting.front())};
      lane->waiting.pop_front();
      return start;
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

detail::Submit WorkLane::submitter() const {
  return [lane = *this](std::function<void()> job) { lane.run(std::move(job)); };
}

}  // namespace engine
