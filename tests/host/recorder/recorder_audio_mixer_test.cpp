#include "host/recorder/recorder_audio_mixer.h"

#include <numeric>
#include <vector>

#include <gtest/gtest.h>

namespace host {
namespace {

// Mono keeps the tables readable; the mixer treats every channel alike.
std::vector<float> take(AudioMixer& mixer, std::int64_t end) { return mixer.take(end).at(0); }

// Distinct samples below full scale (exact in float), so any sample lost or repeated shows.
std::vector<float> ramp(std::int64_t from, std::int64_t count) {
  std::vector<float> values(static_cast<std::size_t>(count));
  std::iota(values.begin(), values.end(), float(from));
  for (float& value : values) value /= 1024;
  return values;
}

TEST(AudioMixer, SumsSourcesOnTheSharedClockAndClips) {
  AudioMixer mixer(1, 2, 2, 100, 1000);
  const float system[] = {0.25f, 0.25f, 0.75f, 0.75f};
  const float mic[] = {0.5f, 0.5f, 0.5f};
  mixer.add(0, 4, system, 4);  // handed over as it ended: frames 0-3
  EXPECT_FALSE(mixer.heardFromAll());
  EXPECT_EQ(mixer.readyUpTo(), 0) << "the microphone has not delivered yet";
  mixer.add(1, 4, mic, 3);
  EXPECT_TRUE(mixer.heardFromAll());
  EXPECT_EQ(mixer.readyUpTo(), 4);
  EXPECT_EQ(take(mixer, 4), (std::vector<float>{0.25f, 0.75f, 1.0f, 1.0f}));
  EXPECT_EQ(mixer.position(), 4);
}

// Blocks of 10 frames handed over late by up to 30 frames, as on a busy machine, with a
// resync distance of 40: every sample follows the one before.
TEST(AudioMixer, JitteryHandOversStaySeamless) {
  AudioMixer mixer(1, 1, 40, 1000, 1000);
  const int lateness[] = {0, 30, 25, 5, 30, 12, 29, 1, 30, 0, 18, 30};
  for (int block = 0; block < 12; ++block) {
    const std::vector<float> samples = ramp(block * 10, 10);
    mixer.add(0, 1000 + (block + 1) * 10 + lateness[block], samples.data(), 10);
  }
  mixer.skipTo(1000);
  EXPECT_EQ(take(mixer, 1120), ramp(0, 120));
}

TEST(AudioMixer, LostSamplesLeaveAGapAndSurplusSamplesAreCut) {
  // Window 50: an early hand-over is forgotten once it is 50 frames old.
  AudioMixer mixer(1, 1, 5, 1000, 50);
  const std::vector<float> before(10, 0.25f);
  for (int at = 10; at <= 100; at += 10) mixer.add(0, at, before.data(), 10);  // frames 0-99
  // 30 frames of the source never came: its next blocks arrive 30 later than their count
  // says; once the earlier hand-overs leave the window, the clock moves and a gap opens.
  const std::vector<float> after(10, 0.5f);
  for (int at = 140; at <= 200; at += 10) mixer.add(0, at, after.data(), 10);
  std::vector<float> expected(100, 0.25f);
  expected.insert(expected.end(), 20, 0.5f);  // placed on while the early hand-overs counted
  expected.insert(expected.end(), 30, 0.0f);  // the lost stretch
  expected.insert(expected.end(), 50, 0.5f);
  EXPECT_EQ(take(mixer, 200), expected);

  // A burst: 40 frames more than the time allows; the surplus at its start is cut.
  AudioMixer burst(1, 1, 5, 1000, 50);
  burst.add(0, 10, ramp(0, 10).data(), 10);
  burst.add(0, 20, ramp(10, 50).data(), 50);
  std::vector<float> kept = ramp(0, 10);
  const std::vector<float> rest = ramp(50, 10);
  kept.insert(kept.end(), rest.begin(), rest.end());
  EXPECT_EQ(take(burst, 20), kept);
}

TEST(AudioMixer, AStalledSourceHoldsBackOnlyUpToTheLag) {
  AudioMixer mixer(1, 2, 2, 10, 1000);
  const std::vector<float> block(50, 0.5f);
  mixer.add(0, 50, block.data(), 50);
  EXPECT_EQ(mixer.readyUpTo(), 40);
  EXPECT_EQ(take(mixer, 40), std::vector<float>(40, 0.5f));
  // The late source's stretch that was already taken is dropped, the rest is mixed in.
  mixer.add(1, 50, block.data(), 20);
  EXPECT_EQ(take(mixer, 50), std::vector<float>(10, 1.0f));
}

TEST(AudioMixer, SkipDropsAndTakeBeyondTheDeliveredIsSilent) {
  AudioMixer mixer(2, 1, 2, 100, 1000);
  const float stereo[] = {0.1f, -0.1f, 0.2f, -0.2f, 0.3f, -0.3f};
  mixer.add(0, 3, stereo, 3);
  mixer.skipTo(2);
  mixer.skipTo(1);  // never backwards
  const auto planes = mixer.take(5);
  EXPECT_EQ(planes.at(0), (std::vector<float>{0.3f, 0.0f, 0.0f}));
  EXPECT_EQ(planes.at(1), (std::vector<float>{-0.3f, 0.0f, 0.0f}));
}

}  // namespace
}  // namespace host
