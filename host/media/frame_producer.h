#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "host/linux/ff_handles.h"

// One stage of a frame pipeline on a thread of its own: `produce` runs ahead of the
// consumer by at most `capacity` frames, so decoding, filtering and encoding overlap.
namespace host {

class FrameProducer {
 public:
  // `produce` returns the next frame, or null at the end; it runs on the stage's thread
  // only. A failure it throws is handed to the consumer by next().
  FrameProducer(std::function<ff::FramePtr()> produce, std::size_t capacity);
  // Stops the stage (a blocked `produce` finishes its current frame) and joins it.
  ~FrameProducer();
  FrameProducer(const FrameProducer&) = delete;
  FrameProducer& operator=(const FrameProducer&) = delete;

  // The next frame, null at the end; rethrows the stage's failure. Consumer thread only.
  ff::FramePtr next();

 private:
  void run();

  std::function<ff::FramePtr()> produce_;
  const std::size_t capacity_;

  // Guarded by mutex_.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<ff::FramePtr> frames_;
  bool ended_ = false;
  bool stopping_ = false;
  std::exception_ptr failure_;

  std::thread thread_;  // last: starts once everything above exists
};

}  // namespace host
