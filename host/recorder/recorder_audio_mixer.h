#pragma once

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "host/linux/ff_drift_resampler.h"

// Mixes live sound sources (system sound, microphone) into one stream on a shared sample
// clock. Not thread-safe: the capture session guards it with its own mutex.
namespace host {

// Frames are counted at the mix's sample rate.
struct MixerTiming {
  // How far a source's blocks may stray from where its clock puts them and still follow
  // the previous block seamlessly; further, samples were lost (or came in surplus) and the
  // block is placed anew, leaving a gap or cutting the surplus.
  std::int64_t resyncFrames;
  // How far the other sources may run ahead of a silent or stalled one before it is taken
  // as silence.
  std::int64_t maxLagFrames;
  // How far back a source's arrivals count when its clock is estimated.
  std::int64_t clockWindowFrames;
  // A source whose clock drifts from the shared one is resampled to follow it: what it has
  // strayed is taken back over about this many frames, at a ratio never further from one
  // than `maxDriftRatio`.
  std::int64_t driftHorizonFrames;
  double maxDriftRatio;
};

class AudioMixer {
 public:
  // Throws ff::Error when the resampling cannot be set up.
  AudioMixer(int channels, int sampleRate, int sources, const MixerTiming& timing);

  // Adds `frames` interleaved frames of `source` that were handed over at clock frame
  // `arrivedAt`. Frames before position() are dropped; overlapping sources are summed.
  void add(int source, std::int64_t arrivedAt, const float* interleaved, std::int64_t frames);
  // The source's next block comes from a new stream (it moved to another device): it goes
  // where its own hand-over puts it, whatever the blocks before it said of its clock.
  void restartSource(int source);
  // Nothing more comes from the source (it went away): the mix no longer waits for it.
  void endSource(int source);

  // The clock frame up to which the mix is complete: every source that has not ended has
  // delivered, or has fallen more than `maxLagFrames` behind the one furthest ahead; once
  // every source has ended, what they delivered. Never before position().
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
    explicit Source(int channels, int sampleRate) : resampler(channels, sampleRate) {}
    std::int64_t delivered = 0;  // frames so far
    std::deque<std::pair<std::int64_t, std::int64_t>> offsets;  // (arrival, offset), rising
    bool heard = false;
    bool restarted = false;  // its next block starts a new stream
    bool ended = false;
    std::int64_t end = 0;  // where the next block goes, when heard
    ff::DriftResampler resampler;
  };

  std::int64_t clockedStart(Source& source, std::int64_t arrivedAt, std::int64_t frames) const;
  // Sets the source's resampling to take back `drift` frames (positive: it is behind its
  // clock) over the horizon.
  void absorb(Source& source, std::int64_t drift) const;
  void extendTo(std::int64_t end);
  // Sums `frames` interleaved frames into the mix from clock frame `at`; what lies before
  // position() is dropped.
  void mix(const float* interleaved, std::int64_t frames, std::int64_t at);

  int channels_;
  MixerTiming timing_;
  std::int64_t position_ = 0;
  std::vector<std::deque<float>> pending_;  // per channel, from position_
  std::vector<Source> sources_;
  std::vector<float> resampled_;  // scratch: one block, resampled
};

}  // namespace host
