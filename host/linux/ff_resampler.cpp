/*
 * Converts decoded audio frames to the fixed output format with libswresample. The conversion is
 * built lazily from the first frame's sample rate, sample format and channel count, and is rebuilt
 * whenever a later frame differs in any of these. A null input is passed through to drain what
 * swresample still holds.
 */
#include "host/linux/ff_resampler.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

#include "host/linux/ff_error.h"

namespace host::ff {

void Resampler::configureFor(const AVFrame& input) {
  AVChannelLayout outputLayout;
  av_channel_layout_default(&outputLayout, output_.channels);
  AVChannelLayout inputLayout;
  // A layout with unspecified order is replaced by the default layout for its channel count.
  if (input.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
    av_channel_layout_default(&inputLayout, input.ch_layout.nb_channels);
  } else {
    check(av_channel_layout_copy(&inputLayout, &input.ch_layout), "Cannot read the channel layout");
  }
  SwrContext* raw = nullptr;
  const int made = swr_alloc_set_opts2(&raw, &outputLayout,
                                       static_cast<AVSampleFormat>(output_.sampleFormat),
                                       output_.sampleRate, &inputLayout,
                                       static_cast<AVSampleFormat>(input.format),
                                       input.sample_rate, 0, nullptr);
  // Both layouts are released before `made` is checked, so the throw in check leaves nothing to
  // uninit.
  av_channel_layout_uninit(&inputLayout);
  av_channel_layout_uninit(&outputLayout);
  check(made, "Cannot set up the audio conversion");
  // Wrapped before swr_init, so a failing init still frees the context through ResamplerPtr.
  ResamplerPtr context(raw);
  check(swr_init(context.get()), "Cannot set up the audio conversion");
  // The previous conversion and its recorded input format are replaced only once init has
  // succeeded; a throw keeps the old ones.
  context_ = std::move(context);
  inputRate_ = input.sample_rate;
  inputFormat_ = input.format;
  inputChannels_ = input.ch_layout.nb_channels;
}

FramePtr Resampler::convert(const AVFrame* input) {
  // A flush (nullptr) never reconfigures, so it drains the conversion that is current.
  if (input != nullptr && (context_ == nullptr || input->sample_rate != inputRate_ ||
                           input->format != inputFormat_ ||
                           input->ch_layout.nb_channels != inputChannels_)) {
    configureFor(*input);
  }
  FramePtr output = allocateFrame();
  if (context_ == nullptr) return output;  // flushing before any input: nothing buffered
  const int inputSamples = input != nullptr ? input->nb_samples : 0;
  // An upper bound on output for inputSamples plus what is buffered. For example, 1024 samples at
  // 44100 Hz to 48000 Hz give about 1115, plus the delay.
  const int capacity = swr_get_out_samples(context_.get(), inputSamples);
  check(capacity, "Cannot convert audio");
  output->format = output_.sampleFormat;
  output->sample_rate = output_.sampleRate;
  av_channel_layout_default(&output->ch_layout, output_.channels);
  // At least 1, so the buffer is allocated even when a flush has nothing left. nb_samples is then
  // set to the real count, which may be 0.
  output->nb_samples = std::max(capacity, 1);
  check(av_frame_get_buffer(output.get(), 0), "Cannot allocate audio");
  const int converted = swr_convert(context_.get(), output->data, capacity,
                                    input != nullptr ? const_cast<const uint8_t**>(input->extended_data) : nullptr,
                                    inputSamples);
  output->nb_samples = check(converted, "Cannot convert audio");
  return output;
}

}  // namespace host::ff
