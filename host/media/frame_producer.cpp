/*
 * Runs `produce` on the stage's thread and queues its frames under mutex_, up to capacity_, while
 * next() takes them off on the consumer's side. A single condition variable wakes both sides on
 * every change. The destructor sets stopping_, so a producer waiting for room returns at once.
 */
#include "host/media/frame_producer.h"

namespace host {

FrameProducer::FrameProducer(std::function<ff::FramePtr()> produce, std::size_t capacity)
    : produce_(std::move(produce)), capacity_(capacity), thread_([this] { run(); }) {}

FrameProducer::~FrameProducer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void FrameProducer::run() {
  try {
    for (;;) {
      ff::FramePtr frame = produce_();
      std::unique_lock lock(mutex_);
      // The null check comes before waiting for room, so the end is recorded even when the queue
      // is full.
      if (frame == nullptr) break;
      changed_.wait(lock, [&] { return stopping_ || frames_.size() < capacity_; });
      if (stopping_) return;
      frames_.push_back(std::move(frame));
      changed_.notify_all();
    }
  } catch (...) {
    std::lock_guard lock(mutex_);
    failure_ = std::current_exception();
  }
  std::lock_guard lock(mutex_);
  ended_ = true;
  changed_.notify_all();
}

ff::FramePtr FrameProducer::next() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !frames_.empty() || ended_; });
  if (!frames_.empty()) {
    ff::FramePtr frame = std::move(frames_.front());
    frames_.pop_front();
    changed_.notify_all();
    return frame;
  }
  // Queued frames are handed out before a failure is rethrown, so the consumer first gets
  // everything produced.
  if (failure_) std::rethrow_exception(failure_);
  return nullptr;
}

}  // namespace host
