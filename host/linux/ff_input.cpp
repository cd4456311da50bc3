#include "host/linux/ff_input.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include "host/linux/ff_error.h"

namespace host::ff {
namespace {

std::int64_t toMicroseconds(std::int64_t value, AVRational timeBase) {
  if (value == AV_NOPTS_VALUE || value <= 0) return 0;
  return av_rescale_q(value, timeBase, AV_TIME_BASE_Q);
}

MediaKind kindOf(AVMediaType type) {
  switch (type) {
    case AVMEDIA_TYPE_VIDEO: return MediaKind::video;
    case AVMEDIA_TYPE_AUDIO: return MediaKind::audio;
    default: return MediaKind::other;
  }
}

// Containers such as MP4 describe every stream in their header; probing them further
// decodes frames for nothing, so only a header that leaves a stream undescribed is probed.
bool needsProbing(const AVFormatContext& context) {
  if (context.nb_streams == 0 || context.duration == AV_NOPTS_VALUE) return true;
  for (unsigned i = 0; i < context.nb_streams; ++i) {
    const AVCodecParameters& codec = *context.streams[i]->codecpar;
    if (codec.codec_type == AVMEDIA_TYPE_VIDEO && (codec.width <= 0 || codec.height <= 0)) return true;
    if (codec.codec_type == AVMEDIA_TYPE_AUDIO &&
        (codec.sample_rate <= 0 || codec.ch_layout.nb_channels <= 0)) {
      return true;
    }
  }
  return false;
}

std::shared_ptr<const MediaInfo> describe(const AVFormatContext& context,
                                          const std::filesystem::path& path) {
  auto info = std::make_shared<MediaInfo>();
  info->path = path;
  info->durationUs = context.duration == AV_NOPTS_VALUE ? 0 : std::max<std::int64_t>(0, context.duration);
  for (unsigned i = 0; i < context.nb_streams; ++i) {
    const AVStream& stream = *context.streams[i];
    const AVCodecParameters& codec = *stream.codecpar;
    StreamInfo entry;
    entry.index = static_cast<int>(i);
    // Cover art is stored as a video stream but is no moving picture.
    entry.kind = (stream.disposition & AV_DISPOSITION_ATTACHED_PIC) ? MediaKind::other
                                                                    : kindOf(codec.codec_type);
    entry.timeBase = {stream.time_base.num, stream.time_base.den};
    if (entry.kind == MediaKind::video) {
      entry.frameRate = {stream.avg_frame_rate.num, stream.avg_frame_rate.den};
      entry.baseFrameRate = {stream.r_frame_rate.num, stream.r_frame_rate.den};
      entry.width = codec.width;
      entry.height = codec.height;
    }
    if (entry.kind == MediaKind::audio) {
      entry.sampleRate = codec.sample_rate;
      entry.channels = codec.ch_layout.nb_channels;
    }
    entry.durationUs = toMicroseconds(stream.duration, stream.time_base);
    entry.parameters = std::shared_ptr<const AVCodecParameters>(copyParameters(codec).release(),
                                                                CodecParametersDeleter());
    info->streams.push_back(std::move(entry));
  }
  return info;
}

}  // namespace

Input::Input(InputContextPtr context, std::shared_ptr<const MediaInfo> info)
    : context_(std::move(context)), info_(std::move(info)) {}

Input Input::open(const std::filesystem::path& path) {
  const std::string url = "file:" + path.string();
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  AVFormatContext* raw = nullptr;
  const int opened = avformat_open_input(&raw, url.c_str(), nullptr, &options);
  av_dict_free(&options);
  check(opened, "Cannot open media file '" + path.string() + "'");
  InputContextPtr context(raw);
  if (needsProbing(*context)) {
    check(avformat_find_stream_info(context.get(), nullptr),
          "Cannot read the streams of '" + path.string() + "'");
  }
  auto info = describe(*context, path);
  return Input(std::move(context), std::move(info));
}

void Input::selectStreams(const std::vector<int>& streamIndexes) {
  for (unsigned i = 0; i < context_->nb_streams; ++i) {
    const bool wanted = std::find(streamIndexes.begin(), streamIndexes.end(),
                                  static_cast<int>(i)) != streamIndexes.end();
    context_->streams[i]->discard = wanted ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
  }
}

void Input::seek(int streamIndex, std::int64_t positionUs) {
  AVStream* stream = context_->streams[streamIndex];
  const std::int64_t target = av_rescale_q(positionUs, AV_TIME_BASE_Q, stream->time_base);
  check(av_seek_frame(context_.get(), streamIndex, target, AVSEEK_FLAG_BACKWARD),
        "Cannot seek in '" + info_->path.string() + "'");
}

bool Input::read(AVPacket& packet) {
  av_packet_unref(&packet);
  const int result = av_read_frame(context_.get(), &packet);
  if (result == AVERROR_EOF) return false;
  check(result, "Cannot read '" + info_->path.string() + "'");
  return true;
}

std::shared_ptr<const MediaInfo> probe(const std::filesystem::path& path) {
  return Input::open(path).info();
}

}  // namespace host::ff
