#pragma once

#include <functional>

#include "host/linux/ff_encoder.h"
#include "host/linux/ff_handles.h"

namespace host {

// An encoder fed from a source of frames, read as a stream of packets: frames go in until
// a packet comes out, and once the source ends (a null frame) the encoder is drained.
// Move-only; one thread at a time.
class EncodedPackets {
 public:
  EncodedPackets(ff::Encoder encoder, std::function<ff::FramePtr()> frames)
      : encoder_(std::move(encoder)), frames_(std::move(frames)) {}

  // The next packet, timestamps in the encoder's time base; null once drained.
  ff::PacketPtr next();

  const ff::Encoder& encoder() const { return encoder_; }

 private:
  ff::Encoder encoder_;
  std::function<ff::FramePtr()> frames_;
  bool draining_ = false;
};

}  // namespace host
