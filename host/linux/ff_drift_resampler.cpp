/*
 * Wraps a libswresample context whose input and output share format, layout and rate. The sound
 * changes only through the compensation that adjust sets. process appends converted samples to the
 * caller's vector, and heldFrames reports what the context still buffers.
 */
#include "host/linux/ff_drift_resampler.h"

#include <algorithm>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "host/linux/ff_error.h"

namespace host::ff {

DriftResampler::DriftResampler(int channels, int sampleRate)
    : channels_(channels), sampleRate_(sampleRate) {
  AVChannelLayout layout;
  av_channel_layout_default(&layout, channels);
  SwrContext* raw = nullptr;
  const int made = swr_alloc_set_opts2(&raw, &layout, AV_SAMPLE_FMT_FLT, sampleRate, &layout,
                                       AV_SAMPLE_FMT_FLT, sampleRate, 0, nullptr);
  // The layout has been copied into the context; it is freed here, whether or not that worked,
  // before check can throw.
  av_channel_layout_uninit(&layout);
  check(made, "Cannot set up the sound's resampling");
  context_.reset(raw);
  // Resampling from the first sample on, though the ratio starts at one: switched on later,
  // its filter would shift the sound by its own length.
  check(av_opt_set_int(context_.get(), "flags", SWR_FLAG_RESAMPLE, 0),
        "Cannot set up the sound's resampling");
  check(swr_init(context_.get()), "Cannot set up the sound's resampling");
}

void DriftResampler::adjust(int deltaFrames, int overFrames) {
  // The span is kept at least one frame, so zero or negative spans never reach libswresample.
  check(swr_set_compensation(context_.get(), deltaFrames, std::max(overFrames, 1)),
        "Cannot adjust the sound's resampling");
}

void DriftResampler::process(const float* interleaved, std::int64_t frames,
                             std::vector<float>& out) {
  // An upper bound on the output for this input, buffered frames included; out grows to it and is
  // trimmed to what was made. With 2 channels, 1030 and 1024 grow it by 2060 floats, then leave
  // 2048.
  const int capacity = check(swr_get_out_samples(context_.get(), static_cast<int>(frames)),
                             "Cannot resample sound");
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(capacity) * channels_);
  // Interleaved samples are one packed plane, so a single pointer stands for each side.
  auto* output = reinterpret_cast<std::uint8_t*>(out.data() + start);
  const auto* input = reinterpret_cast<const std::uint8_t*>(interleaved);
  const int made = check(swr_convert(context_.get(), &output, capacity, &input,
                                     static_cast<int>(frames)),
                         "Cannot resample sound");
  out.resize(start + static_cast<std::size_t>(made) * channels_);
}

std::int64_t DriftResampler::heldFrames() const {
  // With sampleRate as the base, the delay comes out in frames at that rate.
  return swr_get_delay(context_.get(), sampleRate_);
}

}  // namespace host::ff
