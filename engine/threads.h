#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

#include <qcoro/qcorotask.h>

// The main loop and the background pool. Background jobs get copies of what they need and
// post their results back; they never touch main-thread objects.
namespace engine {

// Runs `fn` on the main thread from a posted event; callable from any thread.
void postToMain(std::function<void()> fn);

// Runs `job` on the bounded background pool: as many threads as cores, at least two, one
// of which work lanes never take (engine/work_lane.h).
// When the pool's last unfinished job ends, the memory freed meanwhile goes back to the
// system (engine::releaseFreedMemory).
void runInBackground(std::function<void()> job);

// The pool's number of threads.
int backgroundThreadCount();

// Calls `work(index)` once for every index below `count` and returns when all calls have
// returned, the first failure rethrown: for short work whose caller must see it done. The
// calling thread takes part, helped by up to one pool job per `indicesPerJob` indices
// (and one job fewer than the pool has threads). It waits only for calls already
// under way on the pool, never for a job that has not started, so a pool busy with long
// work makes it slower but cannot hold it up. `work` is called on several threads at once;
// its copy may be destroyed on a pool thread after this returns, without being called.
void forEachIndex(std::size_t count, std::size_t indicesPerJob,
                  std::function<void(std::size_t index)> work);

// Runs `job` on the background pool and resumes the awaiting coroutine on the main thread
// with its result, or its exception rethrown.
//
// g++ 12 destroys the captures of a lambda written inside a co_await expression twice
// (a double free once a capture owns memory). Name the job first:
//   std::function<Peaks()> job = [path] { return readPeaks(path); };
//   Peaks peaks = co_await engine::onBackground(std::move(job));
template <typename T>
QCoro::Task<T> onBackground(std::function<T()> job);

}  // namespace engine

#include "engine/threads_impl.h"
