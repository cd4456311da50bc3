/*
 * Wraps an FFmpeg decoder for one stream. open finds it by codec id, copies the stream parameters,
 * sets the packet time base and thread count, then opens it. send and receive map FFmpeg's
 * send/receive calls onto void and bool, throwing through check only for real errors.
 */
#include "host/linux/ff_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "host/linux/ff_error.h"

namespace host::ff {

Decoder Decoder::open(const StreamInfo& stream, int threads) {
  const AVCodec* codec = avcodec_find_decoder(stream.parameters->codec_id);
  if (codec == nullptr) {
    throw Error("No decoder for " + std::string(avcodec_get_name(stream.parameters->codec_id)));
  }
  CodecContextPtr context(checkAllocated(avcodec_alloc_context3(codec), "a decoder"));
  check(avcodec_parameters_to_context(context.get(), stream.parameters.get()),
        "Cannot set up the decoder");
  // Lets the decoder read packet timestamps in the stream's own time base, so frame timestamps
  // come out in it too.
  context->pkt_timebase = {stream.timeBase.num, stream.timeBase.den};
  context->thread_count = threads;
  check(avcodec_open2(context.get(), codec, nullptr), "Cannot open the decoder");
  return Decoder(std::move(context));
}

void Decoder::send(const AVPacket* packet) {
  const int result = avcodec_send_packet(context_.get(), packet);
  // Sending again after the drain has begun is harmless.
  if (result == AVERROR_EOF) return;
  check(result, "Cannot decode");
}

bool Decoder::receive(AVFrame& frame) {
  const int result = avcodec_receive_frame(context_.get(), &frame);
  // EAGAIN (wants more packets) and EOF (fully drained) both mean no frame now, not an error.
  if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return false;
  check(result, "Cannot decode");
  return true;
}

}  // namespace host::ff
