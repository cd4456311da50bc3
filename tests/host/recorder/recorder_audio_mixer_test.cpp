#include "host/recorder/recorder_audio_mixer.h"

#include <vector>

#include <gtest/gtest.h>

namespace host {
namespace {

// Mono keeps the tables readable; the mixer treats every channel alike.
std::vector<float> take(AudioMixer& mixer, std::int64_t end) { return mixer.take(end).at(0); }

TEST(AudioMixer, SumsSourcesOnTheSharedClockAndClips) {
  AudioMixer mixer(1, 2, 2, 100);
  const float system[] = {0.25f, 0.25f, 0.75f, 0.75f};
  const float mic[] = {0.5f, 0.5f, 0.5f};
  mixer.add(0, 0, system, 4);
  EXPECT_EQ(mixer.readyUpTo(), 0) << "the microphone has not delivered yet";
  mixer.add(1, 1, mic, 3);
  EXPECT_EQ(mixer.readyUpTo(), 4);
  EXPECT_EQ(take(mixer, 4), (std::vector<float>{0.25f, 0.75f, 1.0f, 1.0f}));
  EXPECT_EQ(mixer.position(), 4);
}

TEST(AudioMixer, RunsOnAcrossJitterAndResyncsOnJumps) {
  AudioMixer mixer(1, 1, 2, 100);
  const float block[] = {1, 1, 1, 1};
  mixer.add(0, 0, block, 4);
  mixer.add(0, 5, block, 4);   // 1 frame of jitter: placed at 4, seamless
  mixer.add(0, 20, block, 4);  // a real jump: placed by its timestamp, silence between
  const std::vector<float> mixed = take(mixer, 24);
  EXPECT_EQ(std::vector<float>(mixed.begin(), mixed.begin() + 8), std::vector<float>(8, 1.0f));
  EXPECT_EQ(std::vector<float>(mixed.begin() + 8, mixed.begin() + 20), std::vector<float>(12, 0.0f));
  EXPECT_EQ(std::vector<float>(mixed.begin() + 20, mixed.end()), std::vector<float>(4, 1.0f));
}

TEST(AudioMixer, AStalledSourceHoldsBackOnlyUpToTheLag) {
  AudioMixer mixer(1, 2, 2, 10);
  const std::vector<float> block(50, 0.5f);
  mixer.add(0, 0, block.data(), 50);
  EXPECT_EQ(mixer.readyUpTo(), 40);
  EXPECT_EQ(take(mixer, 40), std::vector<float>(40, 0.5f));
  // The late source's stretch that was already taken is dropped, the rest is mixed in.
  mixer.add(1, 30, block.data(), 20);
  EXPECT_EQ(take(mixer, 50), std::vector<float>(10, 1.0f));
}

TEST(AudioMixer, SkipDropsAndTakeBeyondTheDeliveredIsSilent) {
  AudioMixer mixer(2, 1, 2, 100);
  const float stereo[] = {0.1f, -0.1f, 0.2f, -0.2f, 0.3f, -0.3f};
  mixer.add(0, 0, stereo, 3);
  mixer.skipTo(2);
  mixer.skipTo(1);  // never backwards
  const auto planes = mixer.take(5);
  EXPECT_EQ(planes.at(0), (std::vector<float>{0.3f, 0.0f, 0.0f}));
  EXPECT_EQ(planes.at(1), (std::vector<float>{-0.3f, 0.0f, 0.0f}));
}

}  // namespace
}  // namespace host
