/*
 * Pulls packets from the encoder, sending it one more frame each time none is ready, then draining
 * once frames end.
 */
#include "host/media/encoded_packets.h"

namespace host {

ff::PacketPtr EncodedPackets::next() {
  ff::PacketPtr packet = ff::allocatePacket();
  while (!encoder_.receive(*packet)) {
    if (draining_) return nullptr;
    const ff::FramePtr frame = frames_();
    draining_ = frame == nullptr;
    encoder_.send(frame.get());
  }
  return packet;
}

}  // namespace host
