/*
 * Decodes a file's first audio stream into mono 16-bit samples at the recogniser's rate, and notes
 * where the first decoded frame lies in the take. Packets from other streams are skipped. Each
 * audio packet is sent to the decoder and drained at once, and a null packet sent at the end of
 * the file drains what the decoder still holds. Each decoded frame passes through the one
 * resampler, which is called once more with no frame at the end.
 */
#include "host/speech/speech_audio.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

#include "host/contract/capture_error.h"
#include "host/contract/capture_messages.h"
#include "host/linux/ff_decoder.h"
#include "host/linux/ff_input.h"
#include "host/linux/ff_resampler.h"
#include "host/linux/sphinx_decoder.h"

namespace host {
namespace {

// Rescales the frame's best-effort timestamp from the stream's time base to microseconds,
// subtracts the container's start time, and floors the result at 0 ms. Example: timestamp 48000 in
// a 1/48000 base is 1,000,000 µs; with a start time of 500,000 µs this gives 500 ms.
std::int64_t firstSampleMs(const AVFormatContext& format, const AVFrame& frame,
                           const ff::StreamInfo& stream) {
  const std::int64_t timestamp = frame.best_effort_timestamp;
  // With no timestamp, the sound is taken to start at the take's beginning.
  if (timestamp == AV_NOPTS_VALUE) return 0;
  const std::int64_t startUs = format.start_time == AV_NOPTS_VALUE ? 0 : format.start_time;
  const std::int64_t atUs =
      av_rescale_q(timestamp, {stream.timeBase.num, stream.timeBase.den}, AV_TIME_BASE_Q);
  return std::max<std::int64_t>(0, (atUs - startUs) / 1000);
}

}  // namespace

SpeechAudio readSpeechAudio(const std::filesystem::path& path) {
  ff::Input input = ff::Input::open(path);
  const auto& streams = input.info()->streams;
  const auto audio = std::find_if(streams.begin(), streams.end(), [](const ff::StreamInfo& s) {
    return s.kind == ff::MediaKind::audio;
  });
  if (audio == streams.end()) throw CaptureError(messages::noAudioTrack(path.string()));
  input.selectStreams({audio->index});

  ff::Decoder decoder = ff::Decoder::open(*audio, 1);
  ff::Resampler resampler({sphinx::kSampleRate, 1, AV_SAMPLE_FMT_S16});
  ff::PacketPtr packet = ff::allocatePacket();
  ff::FramePtr frame = ff::allocateFrame();
  SpeechAudio result;
  bool started = false;
  const auto append = [&](const AVFrame* decoded) {
    const ff::FramePtr converted = resampler.convert(decoded);
    const auto* samples = reinterpret_cast<const std::int16_t*>(converted->data[0]);
    result.samples.insert(result.samples.end(), samples, samples + converted->nb_samples);
  };
  const auto drain = [&] {
    while (decoder.receive(*frame)) {
      // Only the first decoded frame sets startMs; the samples after it are appended back to back.
      if (!started) result.startMs = firstSampleMs(*input.context(), *frame, *audio);
      started = true;
      append(frame.get());
      // Releases the frame's buffers so the next receive can fill the same frame.
      av_frame_unref(frame.get());
    }
  };
  bool more = true;
  while (more) {
    // read returns false at the end of the file. That pass sends a null packet, drains the decoder
    // once more and ends the loop.
    more = input.read(*packet);
    if (more && packet->stream_index != audio->index) continue;
    decoder.send(more ? packet.get() : nullptr);
    drain();
  }
  // The resampler is called once more with no input after the decoder's last frame, and whatever
  // it returns is appended.
  append(nullptr);
  return result;
}

}  // namespace host
