#include "host/recorder/recording_video_settings.h"

#include <cmath>

namespace host {
namespace {

constexpr int kEncoderThreads = 4;
constexpr int kKeyframeSeconds = 2;

}  // namespace

ff::H264Settings recordingVideoSettings(int width, int height, ff::Rational frameRate) {
  ff::H264Settings video;
  video.width = width;
  video.height = height;
  video.frameRate = frameRate;
  // Without reordering, the fragmented part needs no edit list to start its picture
  // at zero, in step with its sound, and a pause has no frames held in the encoder.
  video.maxBFrames = 0;
  // A seek decodes from the keyframe before its target: one every two seconds keeps the
  // editor's seeks short, at little cost in size for screen content.
  video.keyframeInterval = static_cast<int>(std::lround(frameRate.toDouble() * kKeyframeSeconds));
  // Each encoder thread holds frames of its own: four keep up with 1080p at 30 frames a
  // second and keep the recorder's memory flat and small.
  video.threads = kEncoderThreads;
  return video;
}

}  // namespace host
