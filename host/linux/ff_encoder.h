#pragma once

#include <cstdint>
#include <string>

#include "host/linux/ff_handles.h"
#include "host/linux/ff_input.h"

// Encoding to H.264 (libx264) and AAC.
namespace host::ff {

struct H264Settings {
  int width = 0;   // pixels, even
  int height = 0;
  Rational frameRate{30, 1};
  std::string preset = "veryfast";
  int crf = 18;
  int maxBFrames = -1;  // -1: the preset's choice; 0 keeps pts == dts (live capture)
  int keyframeInterval = 0;  // frames from one keyframe to the next at most; 0: the encoder's 250
  int threads = 0;      // 0: FFmpeg's choice (one per core and a half)
  // Pictures the rate control looks ahead, which the encoder holds back meanwhile; its
  // threads then look no further. -1: the preset's choice.
  int lookaheadFrames = -1;
  bool globalHeader = true;  // true for MP4 output
};

struct AacSettings {
  int sampleRate = 48000;  // Hz
  int channels = 2;
  std::int64_t bitRate = 160000;  // bits per second
  bool globalHeader = true;
};

// An encoder. Move-only; one thread at a time. Video frames must be yuv420p at the
// configured size, with timestamps in timeBase(); audio frames fltp at the configured rate
// and layout, frameSize() samples each (the last may be shorter).
class Encoder {
 public:
  static Encoder openH264(const H264Settings& settings);
  static Encoder openAac(const AacSettings& settings);

  // Sends one frame; nullptr starts draining.
  void send(const AVFrame* frame);
  // The next packet into `packet`; false when the encoder needs more input or is drained.
  // Packet timestamps are in timeBase().
  bool receive(AVPacket& packet);

  Rational timeBase() const;
  // Samples per audio frame.
  int frameSize() const;
  AVCodecContext* context() const { return context_.get(); }

 private:
  explicit Encoder(CodecContextPtr context) : context_(std::move(context)) {}

  CodecContextPtr context_;
};

}  // namespace host::ff
