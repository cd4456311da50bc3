/*
 * Builds a take's waveform. compute finds the first audio stream and sizes a PeakFolder from the
 * container's duration. decodeInto then decodes that stream, converts it to 8 kHz mono 16-bit and
 * folds each converted frame into the folder. The folder keeps the loudest absolute sample per
 * bucket, choosing the bucket by the sample's position in the expected count. normalised then
 * scales the buckets once decoding ends, even if it ended early with an error.
 */
#include "host/media/audio_peaks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

#include "host/linux/ff_decoder.h"
#include "host/linux/ff_error.h"
#include "host/linux/ff_input.h"
#include "host/linux/ff_resampler.h"

namespace host::AudioPeaks {
namespace {

// The expected sample count is the duration times this rate; for example, 3 s expects 24000
// samples.
constexpr int kSampleRate = 8000;
constexpr double kFullScale = 32768.0;
constexpr double kNormaliseAbove = 0.05;

// Decodes `stream` of `input` to the end, feeding the folder.
void decodeInto(ff::Input& input, const ff::StreamInfo& stream, PeakFolder& folder) {
  ff::Decoder decoder = ff::Decoder::open(stream, 1);
  ff::Resampler resampler({kSampleRate, 1, AV_SAMPLE_FMT_S16});
  ff::PacketPtr packet = ff::allocatePacket();
  ff::FramePtr frame = ff::allocateFrame();
  const auto fold = [&](const AVFrame* decoded) {
    ff::FramePtr converted = resampler.convert(decoded);
    folder.add(reinterpret_cast<const std::int16_t*>(converted->data[0]), converted->nb_samples);
  };
  const auto drain = [&] {
    while (decoder.receive(*frame)) {
      fold(frame.get());
      av_frame_unref(frame.get());
    }
  };
  while (input.read(*packet)) {
    // Packets of other streams are skipped even after selectStreams.
    if (packet->stream_index != stream.index) continue;
    decoder.send(packet.get());
    drain();
  }
  decoder.send(nullptr);
  drain();
  fold(nullptr);
}

}  // namespace

PeakFolder::PeakFolder(int buckets, double expectedSamples)
    : peaks_(static_cast<std::size_t>(std::max(1, buckets)), 0.0), expected_(expectedSamples) {}

void PeakFolder::add(const std::int16_t* samples, int count) {
  const double buckets = static_cast<double>(peaks_.size());
  const auto last = static_cast<double>(peaks_.size() - 1);
  for (int k = 0; k < count; ++k) {
    // For example, with 4 buckets and 100 expected samples, sample 30 lands in floor(0.3·4) = 1.
    // Sample 120 gives floor(4.8) = 4, which is clamped to the last bucket, 3.
    const double bucket = std::min(last, std::floor(index_ / expected_ * buckets));
    // Widening to int first lets -32768 become 32768, so full scale reads exactly 1.0.
    const double value = std::abs(static_cast<int>(samples[k])) / kFullScale;
    double& peak = peaks_[static_cast<std::size_t>(bucket)];
    if (value > peak) peak = value;
    index_ += 1.0;
  }
}

std::vector<double> PeakFolder::normalised() && {
  // Dereferencing is always valid because the constructor keeps at least one bucket.
  const double loudest = *std::max_element(peaks_.begin(), peaks_.end());
  // For example, a loudest bucket of 0.5 doubles every bucket, while a loudest of 0.02 leaves
  // near-silence as it is.
  if (loudest > kNormaliseAbove) {
    for (double& peak : peaks_) peak /= loudest;
  }
  return std::move(peaks_);
}

std::vector<double> compute(const std::filesystem::path& path, int buckets) {
  buckets = std::clamp(buckets, 1, kMaxBuckets);
  ff::Input input = ff::Input::open(path);
  const auto& streams = input.info()->streams;
  const auto audio = std::find_if(streams.begin(), streams.end(), [](const ff::StreamInfo& s) {
    return s.kind == ff::MediaKind::audio;
  });
  const double seconds = input.info()->durationUs / 1e6;
  // Written as !(seconds > 0) so that a NaN duration also gives zeros.
  if (audio == streams.end() || !(seconds > 0)) return std::vector<double>(buckets, 0.0);

  input.selectStreams({audio->index});
  PeakFolder folder(buckets, seconds * kSampleRate);
  try {
    decodeInto(input, *audio, folder);
  } catch (const std::exception&) {
    // A take cut short (a crash while recording) still shows the waveform it has; audio
    // that cannot be decoded at all is a failure, never a flat line.
    if (folder.empty()) throw;
  }
  return std::move(folder).normalised();
}

}  // namespace host::AudioPeaks
