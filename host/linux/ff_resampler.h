#pragma once

#include "host/linux/ff_handles.h"

// Converting decoded audio to one fixed sample format, rate and channel count.
namespace host::ff {

struct AudioFormat {
  int sampleRate = 48000;  // Hz
  int channels = 2;        // the default layout for this count
  int sampleFormat = 0;    // an AVSampleFormat value
};

// Move-only; one thread at a time. The input format is taken from the first frame
// converted; a later frame of another format rebuilds the conversion.
class Resampler {
 public:
  explicit Resampler(const AudioFormat& output) : output_(output) {}

  // Converts `input` (nullptr flushes what is buffered) into a new frame of the output
  // format; the frame may hold no samples.
  FramePtr convert(const AVFrame* input);

  const AudioFormat& output() const { return output_; }

 private:
  void configureFor(const AVFrame& input);

  AudioFormat output_;
  ResamplerPtr context_;
  int inputRate_ = 0;
  int inputFormat_ = -1;
  int inputChannels_ = 0;
};

}  // namespace host::ff
