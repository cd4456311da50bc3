/*
 * Keeps one system-sound feed open while it is wanted. The feed is opened in a background job, and
 * the result is handed back on the main thread. That job sees State only through a weak pointer,
 * so it notices a standby destroyed meanwhile. Every close goes through closeOffMainThread.
 */
#include "host/recorder/system_sound_standby.h"

#include <chrono>

#include "base/errors.h"
#include "base/log.h"
#include "engine/threads.h"
#include "host/recorder/recorder_device_input.h"
#include "host/recorder/sound_feed.h"

namespace host {
namespace {

// What a recording takes from before its start.
constexpr std::chrono::milliseconds kKept{1000};

// Closing ends a stream on the sound server: a round trip, kept off the main thread. The
// job holds the last reference.
void closeOffMainThread(std::shared_ptr<SoundFeed> feed) {
  // A null feed posts no job.
  if (feed) engine::runInBackground([feed = std::move(feed)]() mutable { feed.reset(); });
}

}  // namespace

SystemSoundStandby::SystemSoundStandby() : state_(std::make_shared<State>()) {}

SystemSoundStandby::~SystemSoundStandby() { closeOffMainThread(std::move(state_->feed)); }

void SystemSoundStandby::setWanted(bool wanted) {
  State& state = *state_;
  // A repeated call changes nothing, so an opening already in flight is never doubled.
  if (state.wanted == wanted) return;
  state.wanted = wanted;
  if (!wanted) {
    closeOffMainThread(std::move(state.feed));
  } else if (!state.opening) {
    open();
  }
}

void SystemSoundStandby::open() {
  state_->opening = true;
  engine::runInBackground([weak = std::weak_ptr<State>(state_)] {
    std::shared_ptr<SoundFeed> feed;
    try {
      feed = SoundFeed::open(kSystemSoundSource, "system sound", kKept);
    } catch (...) {
      // feed stays null. Because wanted stays true, the standby is then without a feed until
      // wanted is set false and true again.
      base::debugLog("system sound standby: " + base::describeCurrentFailure());
    }
    engine::postToMain([weak, feed = std::move(feed)]() mutable {
      const auto state = weak.lock();
      // The standby is gone, so the new feed is closed rather than kept.
      if (!state) return closeOffMainThread(std::move(feed));
      state->opening = false;
      // It became unwanted while opening, so the result is discarded.
      if (!state->wanted) return closeOffMainThread(std::move(feed));
      state->feed = std::move(feed);
    });
  });
}

std::shared_ptr<SoundFeed> SystemSoundStandby::feed() const {
  const auto& feed = state_->feed;
  // A failed feed stays held but is reported as null.
  return feed && !feed->failed() ? feed : nullptr;
}

}  // namespace host
