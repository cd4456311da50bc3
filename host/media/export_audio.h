#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/linux/ff_handles.h"
#include "host/media/composition.h"

// The sound of a composition as one stream.
namespace host {

// Mixes every audio track of a composition into one 48 kHz stereo stream (float planar)
// exactly as long as the timeline: each span gives precisely its length in samples, its
// source trimmed to the sample, silence where a span lacks a track or its audio ends
// early, so every track stays in step with the picture. Move-only; one thread at a time.
class AudioTimeline {
 public:
  static constexpr int kSampleRate = 48000;
  static constexpr int kChannels = 2;

  explicit AudioTimeline(const Composition& composition);
  ~AudioTimeline();
  AudioTimeline(AudioTimeline&&) noexcept;

  // The next `samples` samples (fewer only at the end), pts counted in samples from 0;
  // null after the last one.
  ff::FramePtr next(int samples);
  // Samples handed out so far.
  std::int64_t position() const { return position_; }

 private:
  class SegmentReader;
  void openReadersForSpan();

  const Composition* composition_;
  std::vector<const CompositionTrack*> tracks_;
  std::size_t spanIndex_ = 0;
  std::int64_t position_ = 0;
  std::vector<std::unique_ptr<SegmentReader>> readers_;  // of spanIndex_
  bool readersOpen_ = false;
};

}  // namespace host
