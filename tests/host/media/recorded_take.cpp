/*
 * Re-encodes a source file the way the recorder writes a take. It opens the source, picks its
 * first video stream and its first audio stream if there is one, and decodes each with a
 * StreamDecoder whose callback passes every frame to a PartWriter. Video frames are numbered from
 * their timestamps, and audio is resampled to the recording's rate and channels as planar float.
 * Once every packet is read, the decoders and then the resampler are drained, the writer is
 * finished, and the one part is settled into `take`.
 */
#include "tests/host/media/recorded_take.h"

#include <cmath>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libavutil/samplefmt.h>
}

#include "host/linux/ff_decoder.h"
#include "host/linux/ff_input.h"
#include "host/linux/ff_resampler.h"
#include "host/media/exporter.h"
#include "host/recorder/recorder_part_writer.h"
#include "host/recorder/recorder_settle.h"

namespace media_fixtures {
namespace {

using namespace host;

// Streams are searched in the order the container lists them, and the pointer returned points into
// `info`.
const ff::StreamInfo* firstOf(const ff::MediaInfo& info, ff::MediaKind kind) {
  for (const ff::StreamInfo& stream : info.streams) {
    if (stream.kind == kind) return &stream;
  }
  return nullptr;
}

// Decodes one stream and hands each frame to `use`.
class StreamDecoder {
 public:
  // The decoder is opened before any packet arrives, and `use` is called synchronously from inside
  // take, once per decoded frame.
  StreamDecoder(const ff::StreamInfo& stream, std::function<void(AVFrame&)> use)
      : stream_(stream), decoder_(ff::Decoder::open(stream)), use_(std::move(use)) {}

  int index() const { return stream_.index; }
  // A packet of this stream, or null to drain.
  void take(const AVPacket* packet) {
    // One packet can yield no frame or several, so frames are received until none is left. The
    // frame is unreferenced after each use so it can be filled again by the next receive.
    decoder_.send(packet);
    while (decoder_.receive(*frame_)) {
      use_(*frame_);
      av_frame_unref(frame_.get());
    }
  }

 private:
  ff::StreamInfo stream_;
  ff::Decoder decoder_;
  std::function<void(AVFrame&)> use_;
  ff::FramePtr frame_ = ff::allocateFrame();
};

}  // namespace

std::filesystem::path recordLike(const std::filesystem::path& source, const std::filesystem::path& take) {
  ff::Input input = ff::Input::open(source);
  const ff::StreamInfo* picture = firstOf(*input.info(), ff::MediaKind::video);
  const ff::StreamInfo* sound = firstOf(*input.info(), ff::MediaKind::audio);
  // Frames are numbered by multiplying their time by a whole frame rate, which needs a positive
  // base rate. A base rate of 29.97 becomes 30, for example.
  if (picture == nullptr || picture->baseFrameRate.num <= 0) throw std::runtime_error("no picture at a constant rate");
  // The rate the frames come at: frames left out lower the average, not that.
  const int fps = static_cast<int>(std::lround(picture->baseFrameRate.toDouble()));

  auto part = take;
  part.replace_extension(".recording-part-0.mp4");
  const PixelSize size{picture->width, picture->height};
  auto writer = PartWriter::open(part, {size, fps, sound != nullptr});

  StreamDecoder pictures(*picture, [&](AVFrame& frame) {
    if (frame.format != AV_PIX_FMT_YUV420P) throw std::runtime_error("the picture is not yuv420p");
    // With a time base of 1/15360, a timestamp of 7680 is 0.5 s, which is frame 15 at 30 fps. A
    // skipped source frame leaves a gap in the numbers rather than shifting the later frames.
    const double seconds = double(frame.best_effort_timestamp) * picture->timeBase.num / picture->timeBase.den;
    writer->writeVideo(frame, std::llround(seconds * fps));
  });
  std::optional<StreamDecoder> sounds;
  // The output is fixed to the recording's sample rate and channel count as planar float, so each
  // converted frame holds one float plane per channel.
  ff::Resampler resampler({kRecordingSampleRate, kRecordingChannels, AV_SAMPLE_FMT_FLTP});
  // Each channel's nb_samples floats are copied into their own vector. A null frame asks the
  // resampler for the samples it still holds.
  const auto write = [&](const AVFrame* frame) {
    const ff::FramePtr converted = resampler.convert(frame);
    std::vector<std::vector<float>> planes(kRecordingChannels);
    for (int c = 0; c < kRecordingChannels; ++c) {
      const auto* samples = reinterpret_cast<const float*>(converted->data[c]);
      planes[c].assign(samples, samples + converted->nb_samples);
    }
    writer->writeAudio(planes);
  };
  if (sound != nullptr) sounds.emplace(*sound, [&](AVFrame& frame) { write(&frame); });

  input.selectStreams(sound != nullptr ? std::vector<int>{picture->index, sound->index}
                                       : std::vector<int>{picture->index});
  ff::PacketPtr packet = ff::allocatePacket();
  while (input.read(*packet)) {
    // Packets of any other stream are dropped.
    if (packet->stream_index == pictures.index()) pictures.take(packet.get());
    if (sounds && packet->stream_index == sounds->index()) sounds->take(packet.get());
  }
  // The audio decoder is drained before the resampler is flushed, so that samples from its last
  // frames go through the resampler ahead of the flush.
  pictures.take(nullptr);
  if (sounds) {
    sounds->take(nullptr);
    write(nullptr);
  }
  // The part file is completed before it is settled into the take.
  writer->finish();
  settleTake({part}, take, 0, size, Exporter::concat);
  return take;
}

}  // namespace media_fixtures
