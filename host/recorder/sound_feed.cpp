/*
 * Turns the capture's callbacks into timed blocks. deliver stamps each block with its arrival
 * time, marks the first block after a restart, wakes waiters on the first non-silent sound, passes
 * the block to the listener and keeps a trailing window of blocks. listen replays that window
 * before it takes over. One mutex guards all of this, so the capture thread's deliveries never
 * interleave with listen's replay.
 */
#include "host/recorder/sound_feed.h"

#include <algorithm>
#include <utility>

extern "C" {
#include <libavutil/time.h>
}

#include "host/linux/pulse_capture.h"
#include "host/recorder/recorder_part_writer.h"

namespace host {

SoundFeed::SoundFeed(std::chrono::microseconds keep) : keep_(keep) {}

// The capture is stopped first, so no callback, which reaches this object through a raw pointer,
// runs while its members are going.
SoundFeed::~SoundFeed() { capture_.reset(); }

std::shared_ptr<SoundFeed> SoundFeed::open(const std::string& source,
                                           const std::string& streamName,
                                           std::chrono::milliseconds keep) {
  std::shared_ptr<SoundFeed> feed(new SoundFeed(keep));
  // The callbacks hold this raw pointer rather than the shared_ptr, so the feed does not keep
  // itself alive.
  SoundFeed* self = feed.get();
  feed->capture_ = pulse::Capture::open(
      source, streamName, {kRecordingSampleRate, kRecordingChannels},
      {[self](const float* samples, std::int64_t frames, std::int64_t ageUs) {
         // ageUs is how long ago the samples came in, so now minus ageUs is their arrival: now
         // 5,000,000 and age 20,000 give 4,980,000.
         self->deliver(samples, frames, av_gettime() - ageUs);
       },
       [self](std::string text) { self->fail(text); }, [self] { self->restart(); }});
  return feed;
}

void SoundFeed::deliver(const float* interleaved, std::int64_t frames, std::int64_t arrivedUs) {
  SoundBlock block{arrivedUs,
                   std::vector<float>(interleaved, interleaved + frames * kRecordingChannels)};
  std::lock_guard lock(mutex_);
  // exchange clears the flag, so only the first block after a restart carries startsAnew.
  block.startsAnew = std::exchange(restartPending_, false);
  // Digital silence is what a monitor hands over before the output's sound reaches it.
  if (!heardSound_ && std::any_of(block.samples.begin(), block.samples.end(),
                                  [](float sample) { return sample != 0.0f; })) {
    heardSound_ = true;
    heard_.notify_all();
  }
  if (listener_) listener_(block);
  // A zero keep stores nothing: the block went only to the listener.
  if (keep_.count() == 0) return;
  // Blocks more than keep_ older than the newest are then dropped. The newest always stays, so
  // front() is never read on an empty deque.
  kept_.push_back(std::move(block));
  while (kept_.front().arrivedUs < kept_.back().arrivedUs - keep_.count()) kept_.pop_front();
}

void SoundFeed::fail(const std::string& text) {
  std::lock_guard lock(mutex_);
  failure_ = text;
  heard_.notify_all();
  if (failed_) failed_(text);
}

void SoundFeed::restart() {
  std::lock_guard lock(mutex_);
  restartPending_ = true;
}

void SoundFeed::listen(Listener listener, FailureListener failed) {
  std::lock_guard lock(mutex_);
  // Replayed under the lock, so no live block can come between the kept ones.
  for (const SoundBlock& block : kept_) listener(block);
  // After a failure the listener is not stored, since nothing more will come.
  if (failure_) {
    failed(*failure_);
    return;
  }
  listener_ = std::move(listener);
  failed_ = std::move(failed);
}

void SoundFeed::unlisten() {
  std::lock_guard lock(mutex_);
  listener_ = {};
  failed_ = {};
}

bool SoundFeed::failed() const {
  std::lock_guard lock(mutex_);
  return failure_.has_value();
}

bool SoundFeed::waitForSoundWhileYounger(std::chrono::milliseconds age) const {
  std::unique_lock lock(mutex_);
  // The deadline counts from opening, not from this call. A failure also ends the wait, and the
  // result is then whether sound came first.
  heard_.wait_until(lock, openedAt_ + age, [this] { return heardSound_ || failure_.has_value(); });
  return heardSound_;
}

}  // namespace host
