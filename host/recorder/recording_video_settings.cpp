#include "host/recorder/recording_video_settings.h"

#include <algorithm>
#include <cmath>

namespace host {
namespace {

constexpr int kMaxEncoderThreads = 4;
constexpr int kKeyframeSeconds = 2;
// Two pictures of look-ahead keep the rate control's planning (a file as small as with
// x264's ten), while the encoder holds about six pictures at four threads: few, so that a
// killed recording loses little of what it grabbed.
constexpr int kLookaheadFrames = 2;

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
  // Each encoder thread holds a picture of its own: four keep up with 1080p at 30 frames a
  // second; at low rates fewer do, and hold fewer seconds of pictures.
  video.threads = std::clamp(static_cast<int>(std::lround(frameRate.toDouble())) / 8, 1,
                             kMaxEncoderThreads);
  video.lookaheadFrames = kLookaheadFrames;
  return video;
}

}  // namespace host
