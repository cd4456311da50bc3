#include "host/linux/ff_muxer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/mem.h>
}

#include "host/contract/capture_messages.h"
#include "host/linux/ff_error.h"

namespace host::ff {
namespace {

AVStream* newStream(AVFormatContext& context) {
  return checkAllocated(avformat_new_stream(&context, nullptr), "an output stream");
}

}  // namespace

Muxer Muxer::create(const std::filesystem::path& path, const std::string& format,
                    Interleaving interleaving) {
  if (path.native().find('\0') != std::string::npos) {
    throw Error("Cannot create '" + path.string() + "': " + std::string(messages::kNameHoldsNul));
  }
  const std::string url = "file:" + path.string();
  AVFormatContext* raw = nullptr;
  check(avformat_alloc_output_context2(&raw, nullptr, format.c_str(), url.c_str()),
        "Cannot create '" + path.string() + "'");
  OutputContextPtr context(raw);
  // The MP4 muxer reopens its own file for "faststart"; keep that to files as well.
  context->protocol_whitelist = checkAllocated(av_strdup("file"), "a whitelist");
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  const int opened = avio_open2(&context->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, &options);
  av_dict_free(&options);
  check(opened, "Cannot create '" + path.string() + "'");
  return Muxer(std::move(context), path, interleaving);
}

int Muxer::addStream(const AVCodecContext& encoder) {
  AVStream* stream = newStream(*context_);
  check(avcodec_parameters_from_context(stream->codecpar, &encoder), "Cannot add a stream");
  stream->time_base = encoder.time_base;
  if (encoder.codec_type == AVMEDIA_TYPE_VIDEO) {
    stream->avg_frame_rate = encoder.framerate;
    stream->sample_aspect_ratio = encoder.sample_aspect_ratio;
  }
  return stream->index;
}

int Muxer::addStream(const AVCodecParameters& parameters, Rational timeBase) {
  AVStream* stream = newStream(*context_);
  check(avcodec_parameters_copy(stream->codecpar, &parameters), "Cannot add a stream");
  // A tag from another container may be invalid in this one; let the muxer choose.
  stream->codecpar->codec_tag = 0;
  stream->time_base = {timeBase.num, timeBase.den};
  return stream->index;
}

void Muxer::begin(const std::string& options) {
  AVDictionary* dictionary = nullptr;
  if (!options.empty()) {
    check(av_dict_parse_string(&dictionary, options.c_str(), "=", ":", 0), "Bad muxer options");
  }
  const int result = avformat_write_header(context_.get(), &dictionary);
  av_dict_free(&dictionary);
  const std::string operation = "Cannot write the header of '" + path_.string() + "'";
  check(result, operation);
  // A header flushed to a full disk fails only here; unchecked, the failure would surface
  // at the first packet, after the caller had taken the file for a good one.
  if (context_->pb != nullptr) check(context_->pb->error, operation);
}

void Muxer::write(AVPacket& packet, int streamIndex, Rational from) {
  AVStream* stream = context_->streams[streamIndex];
  av_packet_rescale_ts(&packet, {from.num, from.den}, stream->time_base);
  packet.stream_index = streamIndex;
  packet.pos = -1;
  const int written = interleaving_ == Interleaving::byTime
                          ? av_interleaved_write_frame(context_.get(), &packet)
                          : av_write_frame(context_.get(), &packet);
  av_packet_unref(&packet);  // av_write_frame leaves the packet to its caller
  check(written, "Cannot write '" + path_.string() + "'");
}

void Muxer::finish() {
  check(av_write_trailer(context_.get()), "Cannot finish '" + path_.string() + "'");
  check(avio_closep(&context_->pb), "Cannot close '" + path_.string() + "'");
}

Rational Muxer::timeBase(int streamIndex) const {
  const AVRational base = context_->streams[streamIndex]->time_base;
  return {base.num, base.den};
}

}  // namespace host::ff
