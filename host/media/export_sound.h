#pragma once

#include "host/linux/ff_encoder.h"
#include "host/linux/ff_handles.h"
#include "host/media/composition.h"
#include "host/media/encoded_packets.h"
#include "host/media/export_audio.h"

namespace host {

// The sound encoder's bit rate of every export (bits per second); the benchmarks run the
// command line with the same.
inline constexpr int kExportAacBitRate = 160000;

// The sound of an exported cut: every audio track of the composition mixed into one
// stream (AudioTimeline) and encoded as AAC in one pass, so that the spans join without
// gaps and the encoder's priming comes once, at the start. Not movable (its packets read
// its own timeline); one thread at a time.
class ExportSound {
 public:
  // Opens the encoder. Throws ff::Error when it cannot.
  explicit ExportSound(const Composition& composition);
  ExportSound(const ExportSound&) = delete;
  ExportSound& operator=(const ExportSound&) = delete;

  // For the muxer's stream; its time base is the packets'.
  const ff::Encoder& encoder() const { return packets_.encoder(); }
  // The next packet; null after the last.
  ff::PacketPtr next() { return packets_.next(); }

 private:
  AudioTimeline timeline_;
  EncodedPackets packets_;
};

}  // namespace host
