#include "host/media/export_frame_copy.h"

#include <optional>
#include <stdexcept>
#include <vector>

#include "host/linux/ff_muxer.h"
#include "host/media/export_sound.h"
#include "host/media/export_video.h"
#include "host/media/interleaved_writing.h"
#include "host/media/picture_copy.h"
#include "host/media/producer.h"

namespace host {
namespace {

// Packets in flight from each stream's thread to the muxer. Each thread runs ahead while
// the other is slow, the sound while a head is encoded and the picture while the sound of
// a long copied stretch is: about ten seconds of 1080p picture, a minute of sound.
constexpr std::size_t kQueuedPictures = 300;
constexpr std::size_t kQueuedSounds = 3000;

}  // namespace

FrameCopyCount copyFramesOfComposition(const Composition& composition,
                                       const std::filesystem::path& output, IndexPlacement index) {
  const CompositionTrack* track = composition.pictureTrack();
  if (track == nullptr) throw std::runtime_error("the cut has no picture");
  const VideoFormat format = VideoTimeline::formatOf(*track);
  PictureCopy picture(composition, *track, format);

  ff::Muxer muxer = ff::Muxer::create(output);
  const ff::Rational frameTime{format.frameRate.den, format.frameRate.num};
  std::vector<PacketStream> streams{{{}, muxer.addStream(picture.parameters(), frameTime), frameTime}};
  std::optional<ExportSound> sound;
  if (!composition.tracksOf(MediaType::audio).empty()) {
    sound.emplace(composition);
    streams.push_back({{}, muxer.addStream(*sound->encoder().context()), sound->encoder().timeBase()});
  }
  muxer.begin(muxerOptions(index));

  // The picture and the sound each on a thread of their own; this one writes.
  PacketProducer pictures([&] { return picture.next(); }, kQueuedPictures);
  streams.front().next = [&] { return pictures.next(); };
  std::optional<PacketProducer> sounds;
  if (sound) {
    sounds.emplace([&] { return sound->next(); }, kQueuedSounds);
    streams.back().next = [&] { return sounds->next(); };
  }
  writeInterleaved(muxer, std::move(streams));
  muxer.finish();
  return {picture.copiedFrames(), picture.encodedFrames()};
}

}  // namespace host
