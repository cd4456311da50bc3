#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "engine/threads.h"

namespace engine {

namespace detail {
class LaneQueue;
}  // namespace detail

// One kind of background work whose jobs may take long for reasons outside the program:
// media files from outside, which may be slow or never answer. The kind has its share of
// the background pool: at most `share` of its jobs run at once, and the others wait in the
// lane, in the order they came, without holding a thread. All lanes together leave one of
// the pool's threads free, so work given to the pool directly (a recording's set-up and
// stop) never waits behind lane work, however long its jobs stall.
//
// A long job that calls takeTurn() now and then runs in turns: once it has run for kTurn
// while others of its lane wait, it gives its place to them and waits in line behind them
// (holding its state, but not one of the lanes' threads), so jobs that come after it wait
// for at most a turn, not for its end. At most `share` jobs of a lane wait that way.
//
// A copy is the same lane. Any thread; a lane lives on while a job of it waits or runs.
class WorkLane {
 public:
  // At most `share` jobs at once (at least one); by default half of what all lanes
  // together may run, rounded up, so that one kind never takes every lane thread when
  // there are more than two.
  explicit WorkLane(int share = defaultShare());
  static int defaultShare();

  // Runs `job` on the pool once the lane has room for it.
  void run(std::function<void()> job) const;
  // Runs `job` in the lane and resumes the awaiting coroutine on the main thread with its
  // result, or its exception rethrown (see engine::onBackground, also for GCC 12's way
  // with lambdas written inside a co_await expression).
  template <typename T>
  QCoro::Task<T> onBackground(std::function<T()> job) const;
  // engine::forEachIndex for a job of this lane: its helpers keep to the lane too.
  void forEachIndex(std::size_t count, std::size_t indicesPerJob,
                    std::function<void(std::size_t index)> work) const;

  // How long a job runs before it gives its place to those that wait.
  static constexpr std::chrono::milliseconds kTurn{1000};

  // Called by a running job between steps of its work, on its own thread. Gives the job's
  // place to the waiting jobs of its lane when it has had its turn (see above), and returns
  // when its turn comes round again; returns at once on a thread that runs no lane job.
  // False once the lanes have closed because the program is ending: the job should then
  // end at once.
  static bool takeTurn();

 private:
  detail::Submit submitter() const;

  std::shared_ptr<detail::LaneQueue> queue_;
};

template <typename T>
QCoro::Task<T> WorkLane::onBackground(std::function<T()> job) const {
  co_return co_await detail::BackgroundAwaiter<T>(std::move(job), submitter());
}

}  // namespace engine
