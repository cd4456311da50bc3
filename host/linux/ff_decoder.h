#pragma once

#include "host/linux/ff_handles.h"
#include "host/linux/ff_input.h"

// Decoding one stream of an input.
namespace host::ff {

// A decoder for one stream. Move-only; one thread at a time. Frame timestamps are in the
// stream's time base (best-effort timestamps).
class Decoder {
 public:
  // `threads` 0 lets FFmpeg choose (frame threads for video).
  static Decoder open(const StreamInfo& stream, int threads = 0);

  // Sends one packet of this decoder's stream; nullptr starts draining. A packet the
  // decoder cannot take throws.
  void send(const AVPacket* packet);
  // The next decoded frame into `frame`; false when the decoder needs more input or is
  // drained.
  bool receive(AVFrame& frame);

  AVCodecContext* context() const { return context_.get(); }

 private:
  explicit Decoder(CodecContextPtr context) : context_(std::move(context)) {}

  CodecContextPtr context_;
};

}  // namespace host::ff
