#pragma once

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

// Mixes live sound sources (system sound, microphone) into one stream on a shared sample
// clock. Not thread-safe: the capture session guards it with its own mutex.
namespace host {

class AudioMixer {
 public:
  // `resyncFrames`: how far a source's blocks may stray from where its clock puts them
  // before they are placed there again (a gap, or a cut); closer, each block follows the
  // previous one seamlessly. `maxLagFrames`: how far the other sources may run ahead of a
  // silent or stalled one before it is taken as silence. `clockWindowFrames`: how far back
  // a source's arrivals count when its clock is estimated.
  AudioMixer(int channels, int sources, std::int64_t resyncFrames, std::int64_t maxLagFrames,
             std::int64_t clockWindowFrames);

  // Adds `frames` interleaved frames of `source` that were handed over at clock frame
  // `arrivedAt`. Frames before position() are dropped; overlapping sources are summed.
  void add(int source, std::int64_t arrivedAt, const float* interleaved, std::int64_t frames);

  // Whether every source has delivered at least once.
  bool heardFromAll() const;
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
  // Where one source's blocks go. Sound servers hand over whole blocks and every sample
  // in order, so a source's own sample count is its clock; the block's hand-over only
  // bounds where it ended. The earliest such bound over the recent window is taken as the
  // source's offset from the shared clock.
  struct Source {
    std::int64_t delivered = 0;  // frames so far
    std::deque<std::pair<std::int64_t, std::int64_t>> offsets;  // (arrival, offset), rising
    bool heard = false;
    std::int64_t end = 0;  // where the next block goes, when heard
  };

  std::int64_t clockedStart(Source& source, std::int64_t arrivedAt, std::int64_t frames) const;
  void extendTo(std::int64_t end);

  int channels_;
  std::int64_t resyncFrames_;
  std::int64_t maxLagFrames_;
  std::int64_t clockWindowFrames_;
  std::int64_t position_ = 0;
  std::vector<std::deque<float>> pending_;  // per channel, from position_
  std::vector<Source> sources_;
};

}  // namespace host
