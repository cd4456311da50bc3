#pragma once

#include <cstdint>
#include <vector>

#include "host/linux/ff_handles.h"

// Live sound stretched or squeezed by a tiny, adjustable ratio, so that it follows a clock
// that runs a little faster or slower than its own without a jump.
namespace host::ff {

// Interleaved float samples in and out, at one rate. Move-only; one thread at a time.
class DriftResampler {
 public:
  // Throws ff::Error.
  DriftResampler(int channels, int sampleRate);

  // Over the next `overFrames` frames out, `deltaFrames` more frames come out than go in
  // (fewer when negative), spread evenly; afterwards the ratio is one again. Replaces the
  // previous adjustment.
  void adjust(int deltaFrames, int overFrames);
  // Appends the sound of `frames` frames to `out`, as many frames as the ratio gives; a
  // few frames are held back for the next call, and each comes out in its place.
  void process(const float* interleaved, std::int64_t frames, std::vector<float>& out);
  // Frames gone in whose sound has not come out yet.
  std::int64_t heldFrames() const;

 private:
  int channels_;
  int sampleRate_;
  ResamplerPtr context_;
};

}  // namespace host::ff
