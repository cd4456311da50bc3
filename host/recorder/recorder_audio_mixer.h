#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

// Mixes live sound sources (system sound, microphone) into one stream on a shared sample
// clock. Not thread-safe: the capture session guards it with its own mutex.
namespace host {

class AudioMixer {
 public:
  // `resyncFrames`: a source whose timestamp strays further than this from where its
  // previous block ended is placed by its timestamp again; closer, it runs on seamlessly
  // (sound servers' timestamps jitter by a few milliseconds). `maxLagFrames`: how far the
  // other sources may run ahead of a silent or stalled one before it is taken as silence.
  AudioMixer(int channels, int sources, std::int64_t resyncFrames, std::int64_t maxLagFrames);

  // Adds `frames` interleaved frames of `source` that begin at clock frame `start`.
  // Frames before position() are dropped; overlapping sources are summed.
  void add(int source, std::int64_t start, const float* interleaved, std::int64_t frames);

  // The clock frame up to which the mix is complete: every source has delivered, or has
  // fallen more than `maxLagFrames` behind the one furthest ahead. Never before position().
  std::int64_t readyUpTo() const;
  // The first frame not yet taken.
  std::int64_t position() const { return position_; }

  // Removes frames [position(), end) and returns them planar, one vector per channel,
  // clipped to [-1, 1]; stretches no source delivered are silent.
  std::vector<std::vector<float>> take(std::int64_t end);
  // Drops every frame before `end` (does nothing when `end` is not ahead of position()).
  void skipTo(std::int64_t end);

 private:
  void extendTo(std::int64_t end);

  int channels_;
  std::int64_t resyncFrames_;
  std::int64_t maxLagFrames_;
  std::int64_t position_ = 0;
  std::vector<std::deque<float>> pending_;             // per channel, from position_
  std::vector<std::optional<std::int64_t>> sourceEnd_;  // where each source's next block goes
};

}  // namespace host
