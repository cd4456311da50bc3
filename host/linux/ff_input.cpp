#include "host/linux/ff_input.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include "base/file_descriptor.h"
#include "host/contract/capture_messages.h"
#include "host/linux/ff_error.h"

namespace host::ff {

// The end of the step under way; FFmpeg asks it between its reads through the interrupt
// callback.
class Input::Deadline {
 public:
  explicit Deadline(std::chrono::milliseconds span) : span_(span) {}

  void arm() { until_ = std::chrono::steady_clock::now() + span_; }
  bool passed() const { return std::chrono::steady_clock::now() > until_; }
  AVIOInterruptCB callback() { return {&Deadline::interrupt, this}; }

  // FFmpeg's code for an interrupted step becomes a text that says what happened.
  int check(int code, const std::string& operation) const {
    if (code == AVERROR_EXIT && passed()) {
      throw Error(operation + ": " + messages::noAnswerWithin(span_));
    }
    return ff::check(code, operation);
  }

 private:
  static int interrupt(void* self) { return static_cast<const Deadline*>(self)->passed() ? 1 : 0; }

  const std::chrono::milliseconds span_;
  std::chrono::steady_clock::time_point until_;
};

namespace {

// `path` opened for reading when it is a regular file. Opened without blocking, so that a
// FIFO nobody writes to cannot stall the open, and checked on the descriptor, so that what
// was checked is what is read.
base::FileDescriptor openRegularFile(const std::filesystem::path& path) {
  const std::string operation = "Cannot open media file '" + path.string() + "'";
  if (path.native().find('\0') != std::string::npos) {
    throw Error(operation + ": " + std::string(messages::kNameHoldsNul));
  }
  base::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) throw Error(operation, AVERROR(errno));
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) throw Error(operation, AVERROR(errno));
  if (!S_ISREG(info.st_mode)) throw Error(operation + ": " + std::string(messages::kNotARegularFile));
  return fd;
}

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

// An MP4 header gives no audio frame size, which a muxer copying the stream wants; the
// container's index has it as the duration of the first sample. 0 when unknown.
int audioFrameSize(AVStream& stream) {
  if (avformat_index_get_entries_count(&stream) < 2 || stream.codecpar->sample_rate <= 0) return 0;
  const std::int64_t step =
      avformat_index_get_entry(&stream, 1)->timestamp - avformat_index_get_entry(&stream, 0)->timestamp;
  return static_cast<int>(std::max<std::int64_t>(
      0, av_rescale_q(step, stream.time_base, AVRational{1, stream.codecpar->sample_rate})));
}

// The MP4 demuxer indexes every sample of a file it can seek in, fragments included,
// when it opens it; other demuxers index keyframes, or nothing until they have read.
bool indexesEverySample(const AVFormatContext& context) {
  return std::strstr(context.iformat->name, "mp4") != nullptr;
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
    entry.empty = indexesEverySample(context) &&
                  avformat_index_get_entries_count(context.streams[i]) == 0;
    CodecParametersPtr parameters = copyParameters(codec);
    if (entry.kind == MediaKind::audio && parameters->frame_size <= 0) {
      parameters->frame_size = audioFrameSize(*context.streams[i]);
    }
    entry.parameters = std::shared_ptr<const AVCodecParameters>(parameters.release(), CodecParametersDeleter());
    info->streams.push_back(std::move(entry));
  }
  return info;
}

}  // namespace

Input::Input(std::unique_ptr<Deadline> deadline, InputContextPtr context,
             std::shared_ptr<const MediaInfo> info)
    : deadline_(std::move(deadline)), context_(std::move(context)), info_(std::move(info)) {}

Input::Input(Input&&) noexcept = default;
Input& Input::operator=(Input&&) noexcept = default;
Input::~Input() = default;

Input Input::open(const std::filesystem::path& path, std::chrono::milliseconds deadline) {
  const base::FileDescriptor checked = openRegularFile(path);
  // FFmpeg opens the checked file itself through its descriptor's link: a FIFO put in the
  // path's place meanwhile is never reached.
  const std::string url = "file:/proc/self/fd/" + std::to_string(checked.get());
  auto until = std::make_unique<Deadline>(deadline);
  AVFormatContext* raw = checkAllocated(avformat_alloc_context(), "an input");
  raw->interrupt_callback = until->callback();
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  until->arm();
  // On failure the context is freed by avformat_open_input itself.
  const int opened = avformat_open_input(&raw, url.c_str(), nullptr, &options);
  av_dict_free(&options);
  until->check(opened, "Cannot open media file '" + path.string() + "'");
  InputContextPtr context(raw);
  if (needsProbing(*context)) {
    until->check(avformat_find_stream_info(context.get(), nullptr),
                 "Cannot read the streams of '" + path.string() + "'");
  }
  auto info = describe(*context, path);
  return Input(std::move(until), std::move(context), std::move(info));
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
  deadline_->arm();
  deadline_->check(av_seek_frame(context_.get(), streamIndex, target, AVSEEK_FLAG_BACKWARD),
                   "Cannot seek in '" + info_->path.string() + "'");
}

bool Input::read(AVPacket& packet) {
  av_packet_unref(&packet);
  deadline_->arm();
  const int result = av_read_frame(context_.get(), &packet);
  if (result == AVERROR_EOF) return false;
  deadline_->check(result, "Cannot read '" + info_->path.string() + "'");
  return true;
}

std::shared_ptr<const MediaInfo> probe(const std::filesystem::path& path) {
  return Input::open(path).info();
}

}  // namespace host::ff
