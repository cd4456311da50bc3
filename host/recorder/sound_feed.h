#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace host::pulse {
class Capture;
}

// One live sound source of a recording (the microphone, or what the computer plays), with
// the moment each of its blocks arrived. Blocks are kept in memory only: the last `keep` of
// them wait for a listener that comes later, so that a recording begun now still hears what
// played just before; nothing is written anywhere.
namespace host {

// Interleaved samples at the recording's rate and channel count, and when the server
// handed them over, in microseconds of av_gettime's clock.
struct SoundBlock {
  std::int64_t arrivedUs = 0;
  std::vector<float> samples;
  // The first block of a new stream (the source moved to another device): its timing has
  // nothing to do with the blocks before it.
  bool startsAnew = false;
};

class SoundFeed {
 public:
  // Called on the feed's own thread.
  using Listener = std::function<void(const SoundBlock& block)>;
  using FailureListener = std::function<void(const std::string& text)>;

  // Opens `source` (see pulse::Capture::open) at the recording's format. Blocking (a few
  // round trips to the sound server); never on the main thread. Throws std::runtime_error.
  static std::shared_ptr<SoundFeed> open(const std::string& source, const std::string& streamName,
                                         std::chrono::milliseconds keep);
  // Ends the stream at once, whatever the source is doing. Never on the feed's own thread.
  ~SoundFeed();
  SoundFeed(const SoundFeed&) = delete;
  SoundFeed& operator=(const SoundFeed&) = delete;

  // From now on, until unlisten(): the kept blocks, then every new block, go to `listener`,
  // in order; a failure of the source (before or after this call) goes to `failed`, and
  // nothing follows it. One listener at a time; any thread.
  void listen(Listener listener, FailureListener failed);
  // No call reaches the listener once this has returned. Any thread but the feed's own.
  void unlisten();
  // Whether the source has failed: nothing more comes from it.
  bool failed() const;
  // Waits until the source has delivered sound other than digital silence, or the feed is
  // `age` old, whichever comes first (at once when either holds already); true when it has
  // heard sound. Any thread but the feed's own.
  bool waitForSoundWhileYounger(std::chrono::milliseconds age) const;

 private:
  explicit SoundFeed(std::chrono::microseconds keep);
  void deliver(const float* interleaved, std::int64_t frames, std::int64_t arrivedUs);
  void fail(const std::string& text);
  void restart();

  const std::chrono::microseconds keep_;
  const std::chrono::steady_clock::time_point openedAt_ = std::chrono::steady_clock::now();

  // Guarded by mutex_.
  mutable std::mutex mutex_;
  mutable std::condition_variable heard_;  // the first sound has come
  bool heardSound_ = false;
  bool restartPending_ = false;  // the next block starts anew
  std::deque<SoundBlock> kept_;
  Listener listener_;
  FailureListener failed_;
  std::optional<std::string> failure_;

  std::unique_ptr<pulse::Capture> capture_;  // last: stopped before the rest goes
};

}  // namespace host
