/*
 * Implements the deleters behind the owning handles, each passing its pointer to FFmpeg's matching
 * free function, and allocators that throw Error instead of returning null.
 */
#include "host/linux/ff_handles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "host/linux/ff_error.h"

namespace host::ff {

void FrameDeleter::operator()(AVFrame* frame) const noexcept { av_frame_free(&frame); }
void PacketDeleter::operator()(AVPacket* packet) const noexcept { av_packet_free(&packet); }
void CodecContextDeleter::operator()(AVCodecContext* context) const noexcept {
  avcodec_free_context(&context);
}
void CodecParametersDeleter::operator()(AVCodecParameters* parameters) const noexcept {
  avcodec_parameters_free(&parameters);
}
void InputContextDeleter::operator()(AVFormatContext* context) const noexcept {
  avformat_close_input(&context);
}
void OutputContextDeleter::operator()(AVFormatContext* context) const noexcept {
  if (context == nullptr) return;
  // Formats flagged AVFMT_NOFILE do no file I/O through pb, so only other formats close pb before
  // the context that holds it is freed.
  if (context->oformat != nullptr && !(context->oformat->flags & AVFMT_NOFILE)) {
    // A close failure here only follows an earlier failure that is already being reported.
    avio_closep(&context->pb);
  }
  avformat_free_context(context);
}
void FilterGraphDeleter::operator()(AVFilterGraph* graph) const noexcept {
  avfilter_graph_free(&graph);
}
void ResamplerDeleter::operator()(SwrContext* context) const noexcept { swr_free(&context); }
// sws_freeContext and av_audio_fifo_free take the pointer itself, unlike the other free functions,
// which take its address.
void ScalerDeleter::operator()(SwsContext* context) const noexcept { sws_freeContext(context); }
void AudioFifoDeleter::operator()(AVAudioFifo* fifo) const noexcept { av_audio_fifo_free(fifo); }

FramePtr allocateFrame() { return FramePtr(checkAllocated(av_frame_alloc(), "a frame")); }

PacketPtr allocatePacket() { return PacketPtr(checkAllocated(av_packet_alloc(), "a packet")); }

// Allocation and copying both throw, and if the copy fails, copy's deleter frees the half-filled
// parameters.
CodecParametersPtr copyParameters(const AVCodecParameters& source) {
  CodecParametersPtr copy(checkAllocated(avcodec_parameters_alloc(), "codec parameters"));
  check(avcodec_parameters_copy(copy.get(), &source), "copy codec parameters");
  return copy;
}

}  // namespace host::ff
