/*
 * Mixes a composition's audio tracks into planar float frames at AudioTimeline's rate. next walks
 * the spans in timeline order and, for each span, opens one SegmentReader per audio segment placed
 * at that span's start. Each reader seeks its file near the segment's start and decodes from
 * there. It drops or pads samples to hit the exact start, then buffers converted audio in a fifo.
 * addTo sums that fifo into the mix. A span with no audio segment adds silence, and the finished
 * sum is clamped to full scale.
 */
#include "host/media/export_audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

#include "host/linux/ff_decoder.h"
#include "host/linux/ff_error.h"
#include "host/linux/ff_input.h"
#include "host/linux/ff_resampler.h"

namespace host {
namespace {

// This is integer division, so the per-millisecond count is exact only when the rate is a multiple
// of 1000.
constexpr std::int64_t kSamplesPerMs = AudioTimeline::kSampleRate / 1000;

}  // namespace

// One segment's audio converted to the output format, starting exactly at the segment's
// start: samples before it are dropped, a late first sample is preceded by silence.
class AudioTimeline::SegmentReader {
 public:
  explicit SegmentReader(const TrackSegment& segment)
      : input_(ff::Input::open(segment.file->path)),
        stream_(segment.stream()),
        decoder_(ff::Decoder::open(stream_, 1)),
        resampler_({kSampleRate, kChannels, AV_SAMPLE_FMT_FLTP}),
        startMs_(segment.sourceInMs),
        fifo_(ff::checkAllocated(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, kChannels, 4096), "audio")) {
    input_.selectStreams({stream_.index});
    // The seek is in microseconds, with a negative start clamped to 0. align corrects for wherever
    // the first decoded frame actually lands.
    input_.seek(stream_.index, std::max<std::int64_t>(0, startMs_) * 1000);
  }

  // Adds the next `count` samples into `mix` (silence once the source has ended).
  void addTo(AVFrame& mix, int offset, int count) {
    // Decoding stops early once the source is exhausted, leaving fewer samples than asked for.
    while (av_audio_fifo_size(fifo_.get()) < count && decodeMore()) {}
    const int available = std::min(count, av_audio_fifo_size(fifo_.get()));
    // A short reader leaves the rest of its part at the zeros next wrote into the mix.
    if (available <= 0) return;
    scratch_.resize(static_cast<std::size_t>(available) * kChannels);
    void* planes[kChannels];
    // scratch_ holds one contiguous block of `available` floats per channel.
    for (int c = 0; c < kChannels; ++c) planes[c] = &scratch_[static_cast<std::size_t>(c) * available];
    ff::check(av_audio_fifo_read(fifo_.get(), planes, available), "Cannot read audio");
    for (int c = 0; c < kChannels; ++c) {
      float* out = reinterpret_cast<float*>(mix.data[c]) + offset;
      const float* in = static_cast<const float*>(planes[c]);
      // Samples are added, not copied, so readers of several tracks mix together.
      for (int i = 0; i < available; ++i) out[i] += in[i];
    }
  }

 private:
  // Decodes and converts more audio into the fifo; false once the source is exhausted.
  bool decodeMore() {
    for (;;) {
      // The order is fixed: decoded frames come first, then one resampler flush after the decoder
      // is drained, then more packets. A true return may still have buffered nothing if push
      // dropped it all; addTo simply asks again.
      if (decoder_.receive(*frame_)) {
        if (!aligned_) align(*frame_);
        push(resampler_.convert(frame_.get()));
        av_frame_unref(frame_.get());
        return true;
      }
      // The decoder has been flushed and gives no more frames, so the resampler's remaining output
      // is taken once; the next call returns false.
      if (drained_) {
        if (flushed_) return false;
        flushed_ = true;
        push(resampler_.convert(nullptr));
        return true;
      }
      if (input_.read(*packet_)) {
        if (packet_->stream_index == stream_.index) decoder_.send(packet_.get());
      } else {
        decoder_.send(nullptr);
        drained_ = true;
      }
    }
  }

  // Works out, from the first decoded frame's time, how many samples to drop before the
  // segment's start (or how much silence to put before a late first sample).
  void align(const AVFrame& first) {
    aligned_ = true;
    // A frame without any timestamp counts as time 0.
    const std::int64_t timestamp = first.best_effort_timestamp == AV_NOPTS_VALUE ? 0 : first.best_effort_timestamp;
    const double firstMs = stream_.millisecondsAt(timestamp);
    // With k samples per millisecond, a start of 1000 and a first frame at 980 drop 20·k samples.
    // A first frame at 1010 instead puts 10·k samples of silence before it.
    const auto offset = static_cast<std::int64_t>(std::llround((startMs_ - firstMs) * kSamplesPerMs));
    if (offset >= 0) {
      toDrop_ = offset;
    } else {
      ff::FramePtr silence = ff::allocateFrame();
      silence->format = AV_SAMPLE_FMT_FLTP;
      // Silence is capped at 2^24 samples, so the int field cannot overflow on a wildly late first
      // frame.
      silence->nb_samples = static_cast<int>(std::min<std::int64_t>(-offset, 1 << 24));
      av_channel_layout_default(&silence->ch_layout, kChannels);
      ff::check(av_frame_get_buffer(silence.get(), 0), "Cannot allocate audio");
      for (int c = 0; c < kChannels; ++c) {
        std::memset(silence->data[c], 0, sizeof(float) * silence->nb_samples);
      }
      push(std::move(silence));
    }
  }

  void push(ff::FramePtr converted) {
    // A drop larger than this frame discards the whole frame and carries the remainder to the
    // frames that follow.
    int skip = static_cast<int>(std::min<std::int64_t>(toDrop_, converted->nb_samples));
    toDrop_ -= skip;
    const int keep = converted->nb_samples - skip;
    if (keep <= 0) return;
    void* planes[kChannels];
    // Each plane pointer is advanced by `skip` floats, counted in bytes.
    for (int c = 0; c < kChannels; ++c) planes[c] = converted->data[c] + sizeof(float) * skip;
    ff::check(av_audio_fifo_write(fifo_.get(), planes, keep), "Cannot buffer audio");
  }

  ff::Input input_;
  ff::StreamInfo stream_;
  ff::Decoder decoder_;
  ff::Resampler resampler_;
  std::int64_t startMs_;
  ff::AudioFifoPtr fifo_;
  ff::PacketPtr packet_ = ff::allocatePacket();
  ff::FramePtr frame_ = ff::allocateFrame();
  std::vector<float> scratch_;
  std::int64_t toDrop_ = 0;
  bool aligned_ = false;
  bool drained_ = false;
  bool flushed_ = false;
};

AudioTimeline::AudioTimeline(const Composition& composition)
    : composition_(&composition), tracks_(composition.tracksOf(MediaType::audio)) {}

AudioTimeline::~AudioTimeline() = default;
AudioTimeline::AudioTimeline(AudioTimeline&&) noexcept = default;

// Segments are matched to the span by timeline start, since append gives a span and its segments
// the same atMs.
void AudioTimeline::openReadersForSpan() {
  readers_.clear();
  const PlacedSpan& span = composition_->spans()[spanIndex_];
  for (const CompositionTrack* track : tracks_) {
    for (const TrackSegment& segment : track->segments) {
      // Readers are built only here, once a span actually has samples to give, so a zero-length
      // span sharing the next span's start never opens that span's files.
      if (segment.atMs == span.atMs) readers_.push_back(std::make_unique<SegmentReader>(segment));
    }
  }
  readersOpen_ = true;
}

ff::FramePtr AudioTimeline::next(int samples) {
  const std::int64_t total = composition_->durationMs() * kSamplesPerMs;
  // The count is cut at the timeline's end; null comes back once every sample has been delivered.
  const int count = static_cast<int>(std::min<std::int64_t>(samples, total - position_));
  if (count <= 0) return nullptr;

  ff::FramePtr mix = ff::allocateFrame();
  mix->format = AV_SAMPLE_FMT_FLTP;
  mix->sample_rate = kSampleRate;
  mix->nb_samples = count;
  av_channel_layout_default(&mix->ch_layout, kChannels);
  ff::check(av_frame_get_buffer(mix.get(), 0), "Cannot allocate audio");
  for (int c = 0; c < kChannels; ++c) std::memset(mix->data[c], 0, sizeof(float) * count);
  // The pts counts samples, so the frame's time base is one over kSampleRate.
  mix->pts = position_;

  const auto& spans = composition_->spans();
  int filled = 0;
  while (filled < count) {
    const PlacedSpan& span = spans[spanIndex_];
    // A negative length counts as 0. Spans lie end to end, so the last span ends exactly at total
    // and spanIndex_ stays in range while samples remain.
    const std::int64_t spanEnd = (span.atMs + std::max<std::int64_t>(0, span.lengthMs())) * kSamplesPerMs;
    const int part = static_cast<int>(std::min<std::int64_t>(count - filled, spanEnd - position_));
    if (part <= 0) {  // this span is done (or empty): go on with the next
      ++spanIndex_;
      readersOpen_ = false;
      continue;
    }
    // After moving to a new span, the previous span's readers are replaced here.
    if (!readersOpen_) openReadersForSpan();
    for (auto& reader : readers_) reader->addTo(*mix, filled, part);
    filled += part;
    position_ += part;
  }
  // Tracks are summed; keep the sum inside full scale.
  for (int c = 0; c < kChannels; ++c) {
    float* data = reinterpret_cast<float*>(mix->data[c]);
    for (int i = 0; i < count; ++i) data[i] = std::clamp(data[i], -1.0f, 1.0f);
  }
  return mix;
}

}  // namespace host
