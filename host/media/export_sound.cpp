/*
 * Encodes the composition's mixed sound as one AAC stream.
 */
#include "host/media/export_sound.h"

namespace host {
namespace {

ff::Encoder openEncoder() {
  ff::AacSettings settings;
  settings.sampleRate = AudioTimeline::kSampleRate;
  settings.channels = AudioTimeline::kChannels;
  settings.bitRate = kExportAacBitRate;
  return ff::Encoder::openAac(settings);
}

}  // namespace

// The packets read the timeline in chunks of the encoder's frame size.
ExportSound::ExportSound(const Composition& composition)
    : timeline_(composition), packets_(openEncoder(), [this] { return timeline_.next(encoder().frameSize()); }) {}

}  // namespace host
