#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "host/linux/ff_handles.h"

// One stage of a pipeline on a thread of its own: `produce` runs ahead of the consumer
// by at most `capacity` items, so decoding, filtering, encoding and writing overlap.
namespace host {

// `Item` is an owning handle whose null value ends the stream (ff::FramePtr,
// ff::PacketPtr).
template <typename Item>
class Producer {
 public:
  // `produce` returns the next item, or null at the end; it runs on the stage's thread
  // only. A failure it throws is handed to the consumer by next().
  Producer(std::function<Item()> produce, std::size_t capacity)
      : produce_(std::move(produce)), capacity_(capacity), thread_([this] { run(); }) {}

  // Stops the stage (a blocked `produce` finishes its current item) and joins it.
  ~Producer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  Producer(const Producer&) = delete;
  Producer& operator=(const Producer&) = delete;

  // The next item, null at the end; rethrows the stage's failure. Consumer thread only.
  Item next() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !items_.empty() || ended_; });
    if (!items_.empty()) {
      Item item = std::move(items_.front());
      items_.pop_front();
      changed_.notify_all();
      return item;
    }
    if (failure_) std::rethrow_exception(failure_);
    return nullptr;
  }

 private:
  void run() {
    try {
      for (;;) {
        Item item = produce_();
        std::unique_lock lock(mutex_);
        if (item == nullptr) break;
        changed_.wait(lock, [&] { return stopping_ || items_.size() < capacity_; });
        if (stopping_) return;
        items_.push_back(std::move(item));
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

  std::function<Item()> produce_;
  const std::size_t capacity_;

  // Guarded by mutex_.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Item> items_;
  bool ended_ = false;
  bool stopping_ = false;
  std::exception_ptr failure_;

  std::thread thread_;  // last: starts once everything above exists
};

using FrameProducer = Producer<ff::FramePtr>;
using PacketProducer = Producer<ff::PacketPtr>;

}  // namespace host
