#include "host/media/export_render.h"

#include <optional>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include "host/contract/capture_error.h"
#include "host/contract/capture_messages.h"
#include "host/linux/ff_encoder.h"
#include "host/linux/ff_error.h"
#include "host/linux/ff_filter_graph.h"
#include "host/linux/ff_muxer.h"
#include "host/media/export_audio.h"
#include "host/media/export_video.h"
#include "host/media/frame_producer.h"

namespace host {
namespace {

// Frames in flight between two stages: enough to absorb jitter, few enough to bound the
// memory of 1080p frames.
constexpr std::size_t kQueuedFrames = 8;

// One encoder feeding one stream of the muxer.
struct EncodedStream {
  ff::Encoder encoder;
  int streamIndex = 0;
  ff::PacketPtr packet = ff::allocatePacket();

  void encode(const AVFrame* frame, ff::Muxer& muxer) {
    encoder.send(frame);
    while (encoder.receive(*packet)) muxer.write(*packet, streamIndex, encoder.timeBase());
  }
};

// The look as a stage: the filter graph, then the rounded corners on the result.
class LookStage {
 public:
  LookStage(const VideoFormat& format, const Look& look)
      : geometry_(LookGeometry::compute(format.width, format.height, look)),
        graph_(ff::FilterGraph::video(
            {format.width, format.height, AV_PIX_FMT_YUV420P,
             {format.frameRate.den, format.frameRate.num}},
            geometry_.filterDescription(look.ground), 1)),
        cutout_(geometry_, look.ground) {}

  ff::FramePtr apply(ff::FramePtr frame) {
    const std::int64_t pts = frame->pts;
    graph_.push(frame.get());
    ff::FramePtr looked = ff::allocateFrame();
    if (!graph_.pull(*looked)) throw ff::Error("Cannot draw the look");
    ff::check(av_frame_make_writable(looked.get()), "Cannot draw the look");
    cutout_.apply(*looked);
    looked->pts = pts;
    looked->pict_type = AV_PICTURE_TYPE_NONE;
    return looked;
  }

 private:
  LookGeometry geometry_;
  ff::FilterGraph graph_;
  CornerCutout cutout_;
};

const CompositionTrack* pictureTrack(const Composition& composition) {
  for (const CompositionTrack* track : composition.tracksOf(MediaType::video)) {
    if (!track->segments.empty()) return track;
  }
  return nullptr;
}

}  // namespace

std::string muxerOptions(IndexPlacement index) {
  return index == IndexPlacement::front ? "movflags=+faststart" : "";
}

void renderComposition(const Composition& composition, const std::optional<Look>& look,
                       const std::filesystem::path& output, IndexPlacement index) {
  const CompositionTrack* videoTrack = pictureTrack(composition);
  const bool hasAudio = !composition.tracksOf(MediaType::audio).empty();
  if ((videoTrack == nullptr && !hasAudio) || composition.durationMs() <= 0) {
    throw CaptureError(std::string(messages::kExportFailed));
  }

  ff::Muxer muxer = ff::Muxer::create(output);
  std::optional<EncodedStream> video;
  std::optional<EncodedStream> audio;
  VideoFormat format;
  if (videoTrack != nullptr) {
    format = VideoTimeline::formatOf(*videoTrack);
    ff::H264Settings settings;
    settings.width = format.width;
    settings.height = format.height;
    settings.frameRate = format.frameRate;
    settings.preset = kExportH264Preset;
    settings.crf = kExportH264Crf;
    video.emplace(EncodedStream{ff::Encoder::openH264(settings)});
    video->streamIndex = muxer.addStream(*video->encoder.context());
  }
  if (hasAudio) {
    ff::AacSettings settings;
    settings.sampleRate = AudioTimeline::kSampleRate;
    settings.channels = AudioTimeline::kChannels;
    settings.bitRate = kExportAacBitRate;
    audio.emplace(EncodedStream{ff::Encoder::openAac(settings)});
    audio->streamIndex = muxer.addStream(*audio->encoder.context());
  }
  muxer.begin(muxerOptions(index));

  // Stages: decode (and fit) → look → this thread, which encodes and muxes.
  std::optional<VideoTimeline> timeline;
  std::optional<LookStage> lookStage;
  std::optional<FrameProducer> decoded;
  std::optional<FrameProducer> looked;
  if (video) {
    timeline.emplace(composition, *videoTrack, format);
    decoded.emplace([&] { return timeline->next(); }, kQueuedFrames);
    if (look) {
      lookStage.emplace(format, *look);
      looked.emplace([&]() -> ff::FramePtr {
        ff::FramePtr frame = decoded->next();
        return frame ? lookStage->apply(std::move(frame)) : nullptr;
      }, kQueuedFrames);
    }
  }
  FrameProducer* pictures = looked ? &*looked : decoded ? &*decoded : nullptr;
  std::optional<AudioTimeline> sound;
  if (audio) sound.emplace(composition);

  // Interleave by time: whichever stream is behind gets the next frame.
  ff::FramePtr nextPicture = pictures ? pictures->next() : nullptr;
  ff::FramePtr nextSound = sound ? sound->next(audio->encoder.frameSize()) : nullptr;
  while (nextPicture || nextSound) {
    const bool soundFirst =
        nextSound && (!nextPicture || nextSound->pts * format.frameRate.num <=
                                          nextPicture->pts * format.frameRate.den *
                                              AudioTimeline::kSampleRate);
    if (soundFirst) {
      audio->encode(nextSound.get(), muxer);
      nextSound = sound->next(audio->encoder.frameSize());
    } else {
      video->encode(nextPicture.get(), muxer);
      nextPicture = pictures->next();
    }
  }
  if (video) video->encode(nullptr, muxer);
  if (audio) audio->encode(nullptr, muxer);
  muxer.finish();
}

}  // namespace host
