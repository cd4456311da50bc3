#include "host/recorder/recorder_part_writer.h"

#include <optional>
#include <system_error>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/frame.h>
}

#include "host/linux/ff_encoder.h"
#include "host/linux/ff_error.h"
#include "host/linux/ff_muxer.h"
#include "host/recorder/recording_video_settings.h"

namespace host {
namespace {

// Fragments of half a second, each on disk as soon as it is complete. With the pictures the
// session queues and the encoder holds, a killed recording loses under a second.
constexpr const char* kFragmentedMp4 =
    "movflags=+empty_moov+default_base_moof:frag_duration=500000:flush_packets=1";

}  // namespace

struct PartWriter::Streams {
  ff::Muxer muxer;
  ff::Encoder video;
  int videoStream = 0;
  std::optional<ff::Encoder> audio;
  int audioStream = -1;
  ff::AudioFifoPtr fifo;
  ff::FramePtr audioFrame;
  ff::PacketPtr packet = ff::allocatePacket();
  std::int64_t samplesSent = 0;
  bool videoEnded = false;
};

std::unique_ptr<PartWriter> PartWriter::open(const std::filesystem::path& path,
                                             const PartFormat& format) {
  // A file that cannot be created leaves nothing to remove, and whatever stands in its way
  // is not ours.
  // The sound may come seconds after its picture (a source that delivers seconds at a
  // time): the picture is not held back for it.
  ff::Muxer muxer = ff::Muxer::create(path, "mp4", ff::Interleaving::asGiven);
  try {
    const ff::H264Settings video = recordingVideoSettings(
        format.size.width, format.size.height, {format.framesPerSecond, 1});
    auto streams =
        std::make_unique<Streams>(Streams{std::move(muxer), ff::Encoder::openH264(video)});
    streams->videoStream = streams->muxer.addStream(*streams->video.context());
    if (format.audio) {
      streams->audio = ff::Encoder::openAac({kRecordingSampleRate, kRecordingChannels});
      streams->audioStream = streams->muxer.addStream(*streams->audio->context());
      streams->fifo.reset(ff::checkAllocated(
          av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, kRecordingChannels, kRecordingSampleRate),
          "a sound buffer"));
      streams->audioFrame = ff::allocateFrame();
    }
    streams->muxer.begin(kFragmentedMp4);
    return std::unique_ptr<PartWriter>(new PartWriter(path, std::move(streams)));
  } catch (...) {
    std::error_code ignored;  // nothing may be left behind; a missing file is fine
    std::filesystem::remove(path, ignored);
    throw;
  }
}

PartWriter::PartWriter(std::filesystem::path path, std::unique_ptr<Streams> streams)
    : path_(std::move(path)), streams_(std::move(streams)) {}

PartWriter::~PartWriter() = default;

void PartWriter::drain(int stream) {
  ff::Encoder& encoder = stream == streams_->videoStream ? streams_->video : *streams_->audio;
  AVPacket& packet = *streams_->packet;
  while (encoder.receive(packet)) {
    // The sound encoder's first frame is its priming, from before the part's first sample:
    // left out, the part's sound starts with its picture, and nothing before it.
    if (packet.pts < 0) {
      av_packet_unref(&packet);
      continue;
    }
    streams_->muxer.write(packet, stream, encoder.timeBase());
  }
}

void PartWriter::writeVideo(AVFrame& frame, std::int64_t frameIndex) {
  frame.pts = frameIndex;
  streams_->video.send(&frame);
  drain(streams_->videoStream);
}

void PartWriter::writeAudio(const std::vector<std::vector<float>>& planes) {
  if (!streams_->audio || planes.empty() || planes.front().empty()) return;
  void* data[kRecordingChannels];
  for (int c = 0; c < kRecordingChannels; ++c) {
    data[c] = const_cast<float*>(planes[static_cast<std::size_t>(c)].data());
  }
  ff::check(av_audio_fifo_write(streams_->fifo.get(), data,
                                static_cast<int>(planes.front().size())),
            "Cannot buffer sound");
  encodeAudioFrames(false);
}

void PartWriter::encodeAudioFrames(bool flush) {
  AVFrame& frame = *streams_->audioFrame;
  const int frameSize = streams_->audio->frameSize();
  while (av_audio_fifo_size(streams_->fifo.get()) >= (flush ? 1 : frameSize)) {
    const int count = std::min(frameSize, av_audio_fifo_size(streams_->fifo.get()));
    av_frame_unref(&frame);
    frame.nb_samples = count;
    frame.format = AV_SAMPLE_FMT_FLTP;
    frame.sample_rate = kRecordingSampleRate;
    av_channel_layout_default(&frame.ch_layout, kRecordingChannels);
    ff::check(av_frame_get_buffer(&frame, 0), "Cannot allocate sound");
    ff::check(av_audio_fifo_read(streams_->fifo.get(), reinterpret_cast<void**>(frame.data), count),
              "Cannot read buffered sound");
    frame.pts = streams_->samplesSent;
    streams_->samplesSent += count;
    streams_->audio->send(&frame);
    drain(streams_->audioStream);
  }
}

void PartWriter::endVideo() {
  if (std::exchange(streams_->videoEnded, true)) return;
  streams_->video.send(nullptr);
  drain(streams_->videoStream);
}

void PartWriter::finish() {
  endVideo();
  if (streams_->audio) {
    // Decoders play every frame of sound whole: a last frame filled with silence keeps the
    // sound of a part joined after this one with its picture, where a short one would
    // push it later by what the frame lacked.
    const int frameSize = streams_->audio->frameSize();
    const int held = av_audio_fifo_size(streams_->fifo.get());
    if (held % frameSize != 0) {
      const std::vector<float> silence(static_cast<std::size_t>(frameSize - held % frameSize));
      writeAudio(std::vector<std::vector<float>>(kRecordingChannels, silence));
    }
    encodeAudioFrames(true);
    streams_->audio->send(nullptr);
    drain(streams_->audioStream);
  }
  streams_->muxer.finish();
}

}  // namespace host
