/*
 * Re-encodes a composition into H.264 and AAC. The picture passes through chained producer stages:
 * decode and fit, then the optional look, then encode. Each stage has a bounded queue. The sound
 * is pulled from ExportSound as it is needed, and this thread interleaves both packet streams into
 * the muxer.
 */
#include "host/media/export_render.h"

#include <optional>
#include <vector>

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
#include "host/media/encoded_packets.h"
#include "host/media/export_sound.h"
#include "host/media/export_video.h"
#include "host/media/interleaved_writing.h"
#include "host/media/producer.h"

namespace host {
namespace {

// Frames in flight between two stages: enough to absorb jitter, few enough to bound the
// memory of 1080p frames.
constexpr std::size_t kQueuedFrames = 8;
// Encoded packets in flight to the muxer.
constexpr std::size_t kQueuedPackets = 32;

// The look as a stage: the filter graph, then the rounded corners on the result.
class LookStage {
 public:
  // geometry_ is declared before graph_ and cutout_, so it is computed before both are built from
  // it. The graph's time base is the frame rate inverted, so one tick is one frame, matching the
  // frame-counting pts of VideoTimeline.
  LookStage(const VideoFormat& format, const Look& look)
      : geometry_(LookGeometry::compute(format.width, format.height, look)),
        graph_(ff::FilterGraph::video(
            {format.width, format.height, AV_PIX_FMT_YUV420P,
             {format.frameRate.den, format.frameRate.num}},
            geometry_.filterDescription(look.ground), 1)),
        cutout_(geometry_, look.ground) {}

  ff::FramePtr apply(ff::FramePtr frame) {
    // The pts is set aside and put back on the result, so the encoder sees the timeline's frame
    // counter whatever the graph leaves on its output.
    const std::int64_t pts = frame->pts;
    graph_.push(frame.get());
    ff::FramePtr looked = ff::allocateFrame();
    if (!graph_.pull(*looked)) throw ff::Error("Cannot draw the look");
    // CornerCutout writes into the planes in place, so the pulled frame must first own writable
    // buffers.
    ff::check(av_frame_make_writable(looked.get()), "Cannot draw the look");
    cutout_.apply(*looked);
    looked->pts = pts;
    // Clearing the picture type leaves the encoder to choose each frame's type itself.
    looked->pict_type = AV_PICTURE_TYPE_NONE;
    return looked;
  }

 private:
  LookGeometry geometry_;
  ff::FilterGraph graph_;
  CornerCutout cutout_;
};

}  // namespace

// faststart moves the index to the front with one more pass over the written file; an empty string
// keeps the muxer's default.
std::string muxerOptions(IndexPlacement index) {
  return index == IndexPlacement::front ? "movflags=+faststart" : "";
}

void renderComposition(const Composition& composition, const std::optional<Look>& look,
                       const std::filesystem::path& output, IndexPlacement index) {
  const CompositionTrack* videoTrack = composition.pictureTrack();
  const bool hasAudio = !composition.tracksOf(MediaType::audio).empty();
  // Nothing to write: no picture, no sound, or no length.
  if ((videoTrack == nullptr && !hasAudio) || composition.durationMs() <= 0) {
    throw CaptureError(std::string(messages::kExportFailed));
  }

  ff::Muxer muxer = ff::Muxer::create(output);
  std::optional<ff::Encoder> videoEncoder;
  std::optional<ExportSound> sound;
  std::vector<PacketStream> streams;
  VideoFormat format;
  if (videoTrack != nullptr) {
    format = VideoTimeline::formatOf(*videoTrack);
    ff::H264Settings settings;
    settings.width = format.width;
    settings.height = format.height;
    settings.frameRate = format.frameRate;
    settings.preset = kExportH264Preset;
    settings.crf = kExportH264Crf;
    videoEncoder.emplace(ff::Encoder::openH264(settings));
    // The video stream is added first, so streams.front() is the video's; its next is filled in
    // once the stages below exist.
    streams.push_back({{}, muxer.addStream(*videoEncoder->context()), videoEncoder->timeBase()});
  }
  if (hasAudio) {
    sound.emplace(composition);
    streams.push_back({[&] { return sound->next(); }, muxer.addStream(*sound->encoder().context()),
                       sound->encoder().timeBase()});
  }
  // Starts the file only after every stream has been added.
  muxer.begin(muxerOptions(index));

  // Stages: decode (and fit) → look → encode, and the sound beside them; this thread
  // writes what they make.
  std::optional<VideoTimeline> timeline;
  std::optional<LookStage> lookStage;
  std::optional<FrameProducer> decoded;
  std::optional<FrameProducer> looked;
  std::optional<EncodedPackets> videoPackets;
  std::optional<PacketProducer> encodedVideo;
  if (videoEncoder) {
    timeline.emplace(composition, *videoTrack, format);
    decoded.emplace([&] { return timeline->next(); }, kQueuedFrames);
    if (look) {
      lookStage.emplace(format, *look);
      looked.emplace([&]() -> ff::FramePtr {
        ff::FramePtr frame = decoded->next();
        return frame ? lookStage->apply(std::move(frame)) : nullptr;
      }, kQueuedFrames);
    }
    // The encoder reads looked frames when a look is drawn, else the decoded frames directly.
    FrameProducer* pictures = looked ? &*looked : &*decoded;
    videoPackets.emplace(std::move(*videoEncoder), [pictures] { return pictures->next(); });
    encodedVideo.emplace([&] { return videoPackets->next(); }, kQueuedPackets);
    // These lambdas capture locals by reference; the optionals they use live in this scope until
    // writeInterleaved returns.
    streams.front().next = [&] { return encodedVideo->next(); };
  }
  writeInterleaved(muxer, std::move(streams));
  muxer.finish();
}

}  // namespace host
