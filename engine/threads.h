#pragma once

#include <functional>
#include <memory>
#include <utility>

#include <qcoro/qcorotask.h>

// The main loop and the background pool. Background jobs get copies of what they need and
// post their results back; they never touch main-thread objects.
namespace engine {

// Runs `fn` on the main thread from a posted event; callable from any thread.
void postToMain(std::function<void()> fn);

// Runs `job` on the bounded background pool (at most as many threads as cores).
void runInBackground(std::function<void()> job);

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
