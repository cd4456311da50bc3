/*
 * Opens libx264 with planar YUV 4:2:0 input and FFmpeg's aac encoder with planar float input, from
 * caller settings. Optional settings that are negative or zero leave the encoder's defaults. send
 * and receive follow the same pattern as Decoder. timeBase and frameSize report what the opened
 * context uses.
 */
#include "host/linux/ff_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include "host/linux/ff_error.h"

namespace host::ff {
namespace {

const AVCodec* findEncoder(const char* name) {
  const AVCodec* codec = avcodec_find_encoder_by_name(name);
  // The FFmpeg build in use may lack an encoder of this name, and that is thrown rather than
  // returned as null.
  if (codec == nullptr) throw Error(std::string("No encoder named ") + name);
  return codec;
}

}  // namespace

Encoder Encoder::openH264(const H264Settings& settings) {
  const AVCodec* codec = findEncoder("libx264");
  CodecContextPtr context(checkAllocated(avcodec_alloc_context3(codec), "an encoder"));
  context->width = settings.width;
  context->height = settings.height;
  context->pix_fmt = AV_PIX_FMT_YUV420P;
  context->framerate = {settings.frameRate.num, settings.frameRate.den};
  // One tick per frame: 30/1 frames per second gives a time base of 1/30.
  context->time_base = av_inv_q(context->framerate);
  context->sample_aspect_ratio = {1, 1};
  // Puts the codec configuration in extradata instead of in-stream, as containers such as MP4 use
  // it.
  if (settings.globalHeader) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // A negative B-frame count or a non-positive keyframe interval keeps libx264's own default.
  if (settings.maxBFrames >= 0) context->max_b_frames = settings.maxBFrames;
  if (settings.keyframeInterval > 0) context->gop_size = settings.keyframeInterval;
  context->thread_count = settings.threads;
  // Both are libx264 private options, set on priv_data rather than on the context.
  check(av_opt_set(context->priv_data, "preset", settings.preset.c_str(), 0), "Cannot set the preset");
  check(av_opt_set_int(context->priv_data, "crf", settings.crf, 0), "Cannot set the quality");
  if (settings.lookaheadFrames >= 0) {
    // lookaheadFrames 10 gives "rc-lookahead=10:sync-lookahead=0".
    const std::string lookahead =
        "rc-lookahead=" + std::to_string(settings.lookaheadFrames) + ":sync-lookahead=0";
    check(av_opt_set(context->priv_data, "x264-params", lookahead.c_str(), 0),
          "Cannot set the look-ahead");
  }
  check(avcodec_open2(context.get(), codec, nullptr), "Cannot open the H.264 encoder");
  return Encoder(std::move(context));
}

Encoder Encoder::openAac(const AacSettings& settings) {
  const AVCodec* codec = findEncoder("aac");
  CodecContextPtr context(checkAllocated(avcodec_alloc_context3(codec), "an encoder"));
  context->sample_rate = settings.sampleRate;
  context->sample_fmt = AV_SAMPLE_FMT_FLTP;
  av_channel_layout_default(&context->ch_layout, settings.channels);
  context->bit_rate = settings.bitRate;
  // One tick per sample, so frame timestamps count samples.
  context->time_base = {1, settings.sampleRate};
  if (settings.globalHeader) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  check(avcodec_open2(context.get(), codec, nullptr), "Cannot open the AAC encoder");
  return Encoder(std::move(context));
}

void Encoder::send(const AVFrame* frame) {
  const int result = avcodec_send_frame(context_.get(), frame);
  if (result == AVERROR_EOF) return;  // draining twice is harmless
  check(result, "Cannot encode");
}

bool Encoder::receive(AVPacket& packet) {
  const int result = avcodec_receive_packet(context_.get(), &packet);
  if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return false;
  check(result, "Cannot encode");
  return true;
}

Rational Encoder::timeBase() const { return {context_->time_base.num, context_->time_base.den}; }

// For audio, the samples per frame the opened encoder expects in each frame it is sent.
int Encoder::frameSize() const { return context_->frame_size; }

}  // namespace host::ff
