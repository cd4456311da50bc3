#include "host/recorder/recorder_audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <random>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/recorder/take_sound.h"

namespace host {
namespace {

using ::testing::Each;
using ::testing::FloatNear;
using ::testing::Pointwise;

constexpr int kRate = 48000;

// Timing in frames; the drift is followed far faster than any real clock drifts, so that
// the short cases show where it goes.
MixerTiming timing(std::int64_t resync, std::int64_t maxLag, std::int64_t window) {
  return {.resyncFrames = resync, .maxLagFrames = maxLag, .clockWindowFrames = window,
          .driftHorizonFrames = kRate, .maxDriftRatio = 0.0005};
}

// Mono keeps the tables readable; the mixer treats every channel alike.
std::vector<float> take(AudioMixer& mixer, std::int64_t end) { return mixer.take(end).at(0); }

void add(AudioMixer& mixer, int source, std::int64_t arrivedAt, const std::vector<float>& block) {
  mixer.add(source, arrivedAt, block.data(), static_cast<std::int64_t>(block.size()));
}

// Distinct samples below full scale, so any sample lost or repeated shows.
std::vector<float> ramp(std::int64_t from, std::int64_t count) {
  std::vector<float> values(static_cast<std::size_t>(count));
  std::iota(values.begin(), values.end(), float(from));
  for (float& value : values) value /= 65536;
  return values;
}

std::vector<float> level(float value, std::int64_t count) {
  return std::vector<float>(static_cast<std::size_t>(count), value);
}

std::vector<float> joined(std::initializer_list<std::vector<float>> pieces) {
  std::vector<float> all;
  for (const auto& piece : pieces) all.insert(all.end(), piece.begin(), piece.end());
  return all;
}

// The resampling that follows drifting clocks shapes samples a little (well under 1e-3)
// and smears a step over a few frames; each case leaves its steps out of the comparison.
constexpr float kTolerance = 1e-3f;
constexpr std::int64_t kEdge = 24;

TEST(AudioMixer, SumsSourcesOnTheSharedClockAndClips) {
  AudioMixer mixer(1, kRate, 2, timing(100, 10000, 100000));
  add(mixer, 0, 400, joined({level(0.25f, 200), level(0.75f, 200)}));  // frames 0-399
  EXPECT_EQ(mixer.readyUpTo(), 0) << "the microphone has not delivered yet";
  add(mixer, 1, 400, level(0.5f, 300));  // frames 100-399
  // The resampler holds the last frames of each source until its next block.
  const std::int64_t ready = mixer.readyUpTo();
  EXPECT_NEAR(double(ready), 383.0, 2.0);
  const std::vector<float> mix = take(mixer, ready);
  EXPECT_THAT(std::vector<float>(mix.begin(), mix.begin() + 100 - kEdge), Each(FloatNear(0.25f, kTolerance)));
  EXPECT_THAT(std::vector<float>(mix.begin() + 100 + kEdge, mix.begin() + 200 - kEdge), Each(FloatNear(0.75f, kTolerance)));
  EXPECT_THAT(std::vector<float>(mix.begin() + 200 + kEdge, mix.end()), Each(FloatNear(1.0f, kTolerance)))
      << "0.75 + 0.5 clipped";
  EXPECT_EQ(mixer.position(), ready);
}

// Blocks of 10 ms handed over late by up to 6 ms, as on a busy machine, with a resync
// distance of 8 ms: every sample follows the one before.
TEST(AudioMixer, JitteryHandOversStaySeamless) {
  AudioMixer mixer(1, kRate, 1, timing(400, 100000, 100000));
  const int lateness[] = {0, 300, 250, 50, 300, 120, 290, 10, 300, 0, 180, 300};
  for (int block = 0; block < 12; ++block) {
    add(mixer, 0, 1000 + (block + 1) * 480 + lateness[block], ramp(block * 480, 480));
  }
  mixer.skipTo(1000);
  const std::int64_t ready = mixer.readyUpTo();
  EXPECT_GT(ready, 1000 + 11 * 480);
  EXPECT_THAT(take(mixer, ready), Pointwise(FloatNear(kTolerance), ramp(0, ready - 1000)));
}

TEST(AudioMixer, LostSamplesLeaveAGapAndSurplusSamplesAreCut) {
  // Window 5000: an early hand-over is forgotten once it is 5000 frames old.
  AudioMixer mixer(1, kRate, 1, timing(500, 100000, 5000));
  for (int at = 1000; at <= 10000; at += 1000) add(mixer, 0, at, level(0.25f, 1000));
  // 3000 frames of the source never came: its next blocks arrive 3000 later than their
  // count says; once the earlier hand-overs leave the window, the clock moves and a gap
  // opens.
  for (int at = 14000; at <= 20000; at += 1000) add(mixer, 0, at, level(0.5f, 1000));
  const std::vector<float> mix = take(mixer, mixer.readyUpTo());
  // Placed on while the early hand-overs counted: 10000 frames at 0.25, 2000 at 0.5, then
  // the lost stretch, then the rest.
  const auto between = [&](std::int64_t from, std::int64_t to) {
    return std::vector<float>(mix.begin() + from + kEdge, mix.begin() + to - kEdge);
  };
  EXPECT_THAT(between(0, 10000), Each(FloatNear(0.25f, kTolerance)));
  EXPECT_THAT(between(10000, 12000), Each(FloatNear(0.5f, kTolerance)));
  EXPECT_THAT(between(12000, 15000), Each(FloatNear(0.0f, kTolerance)));
  EXPECT_THAT(between(15000, 19900), Each(FloatNear(0.5f, kTolerance)));

  // A burst: 4000 frames more than the time allows; the surplus at its start is cut.
  AudioMixer burst(1, kRate, 1, timing(500, 100000, 5000));
  add(burst, 0, 1000, ramp(0, 1000));
  add(burst, 0, 2000, ramp(1000, 5000));
  const std::vector<float> kept = take(burst, burst.readyUpTo());
  ASSERT_GT(kept.size(), 1900u);
  EXPECT_THAT(std::vector<float>(kept.begin(), kept.begin() + 1000),
              Pointwise(FloatNear(kTolerance), ramp(0, 1000)));
  EXPECT_THAT(std::vector<float>(kept.begin() + 1000 + kEdge, kept.begin() + 1900),
              Pointwise(FloatNear(kTolerance), ramp(5000 + kEdge, 900 - kEdge)));
}

TEST(AudioMixer, AStalledSourceHoldsBackOnlyUpToTheLag) {
  AudioMixer mixer(1, kRate, 2, timing(100, 1000, 100000));
  add(mixer, 0, 5000, level(0.5f, 5000));
  const std::int64_t ready = mixer.readyUpTo();
  EXPECT_NEAR(double(ready), 5000.0 - 1000 - 17, 2.0) << "the other source is taken as silent";
  EXPECT_THAT(take(mixer, ready), Each(FloatNear(0.5f, kTolerance)));
  // The late source's stretch that was already taken is dropped, the rest is mixed in.
  add(mixer, 1, 5000, level(0.5f, 2000));
  const std::vector<float> late = take(mixer, 4900);
  EXPECT_THAT(std::vector<float>(late.begin() + kEdge, late.end()), Each(FloatNear(1.0f, kTolerance)));
}

// A source that went away (an unplugged microphone) holds nothing back: the mix is ready
// as far as the others have come, and once every source has ended, as far as they came.
TEST(AudioMixer, AnEndedSourceNoLongerHoldsTheMixBack) {
  AudioMixer mixer(1, kRate, 2, timing(100, 100000, 100000));
  add(mixer, 0, 5000, level(0.5f, 5000));
  EXPECT_EQ(mixer.readyUpTo(), 0) << "the microphone has not delivered yet";
  mixer.endSource(1);
  EXPECT_NEAR(double(mixer.readyUpTo()), 5000.0 - 17, 2.0);
  add(mixer, 1, 6000, level(0.25f, 2000));
  mixer.endSource(0);
  EXPECT_NEAR(double(mixer.readyUpTo()), 6000.0 - 17, 2.0) << "all ended: what they delivered";
}

// The system sound moved to another output: the new stream's first block, handed over a
// second after the old stream's last, goes where it was handed over, not on from the old
// stream's count as though no time had passed.
TEST(AudioMixer, ARestartedSourceIsPlacedByItsNewStream) {
  for (const bool restarted : {false, true}) {
    SCOPED_TRACE(restarted);
    AudioMixer mixer(1, kRate, 1, timing(100, 100000, 100000));
    add(mixer, 0, 1000, level(0.25f, 1000));
    if (restarted) mixer.restartSource(0);
    add(mixer, 0, 3000, level(0.5f, 1000));
    const std::vector<float> mix = take(mixer, 2900);
    const std::int64_t newStart = restarted ? 2000 : 1000;
    EXPECT_THAT(std::vector<float>(mix.begin() + kEdge, mix.begin() + 1000 - kEdge),
                Each(FloatNear(0.25f, kTolerance)));
    EXPECT_THAT(std::vector<float>(mix.begin() + 1000 + kEdge,
                                   mix.begin() + std::max(newStart - kEdge, 1000 + kEdge)),
                Each(FloatNear(0.0f, kTolerance)));
    EXPECT_THAT(std::vector<float>(mix.begin() + newStart + kEdge, mix.begin() + newStart + 900),
                Each(FloatNear(0.5f, kTolerance)));
  }
}

TEST(AudioMixer, SkipDropsAndTakeBeyondTheDeliveredIsSilent) {
  AudioMixer mixer(2, kRate, 1, timing(100, 100000, 100000));
  std::vector<float> stereo;
  for (int i = 0; i < 1000; ++i) {
    stereo.push_back(0.25f);
    stereo.push_back(-0.25f);
  }
  mixer.add(0, 1000, stereo.data(), 1000);
  mixer.skipTo(900);
  mixer.skipTo(800);  // never backwards
  const auto planes = mixer.take(1100);
  ASSERT_EQ(planes.size(), 2u);
  EXPECT_THAT(std::vector<float>(planes[0].begin(), planes[0].begin() + 50), Each(FloatNear(0.25f, kTolerance)));
  EXPECT_THAT(std::vector<float>(planes[1].begin(), planes[1].begin() + 50), Each(FloatNear(-0.25f, kTolerance)));
  EXPECT_THAT(std::vector<float>(planes[0].begin() + 100, planes[0].end()), Each(0.0f));
}

// Half an hour of a microphone and the system sound whose clocks run 100 ppm slow and
// 100 ppm fast against the shared one, each playing a steady tone: the system sound hands
// over 10 ms blocks up to 15 ms late, the microphone two seconds at a time. Simulated at
// 8 kHz, so that the half hour takes seconds; the mixer counts frames at any rate.
TEST(AudioMixer, DriftingClocksAreFollowedWithoutAJump) {
  constexpr int kSimRate = 8000;
  constexpr double kMinutes = 30;
  struct Source {
    double ppm;             // how fast its clock runs against the shared one
    std::int64_t block;     // frames per hand-over
    std::int64_t lateness;  // frames a hand-over may come late
    double hz;
    std::int64_t sent = 0;
  };
  Source sources[] = {{+100, kSimRate / 100, kSimRate * 15 / 1000, 1000},
                      {-100, kSimRate * 2, 0, 440}};
  const MixerTiming simulated{.resyncFrames = kSimRate * 15 / 100,
                              .maxLagFrames = kSimRate * 3,
                              .clockWindowFrames = kSimRate * 30,
                              .driftHorizonFrames = kSimRate * 2,
                              .maxDriftRatio = 0.0005};
  AudioMixer mixer(1, kSimRate, 2, simulated);
  testing::ToneBreakFinder system(1000, 0.3, kSimRate), microphone(440, 0.3, kSimRate);
  std::mt19937 random(7);
  const auto end = static_cast<std::int64_t>(kMinutes * 60 * kSimRate);
  std::vector<float> block;
  for (;;) {
    // The source whose next block is handed over first.
    const auto handover = [&](const Source& s) {
      return std::int64_t(double(s.sent + s.block) / (1 + s.ppm * 1e-6));
    };
    Source& next = handover(sources[0]) <= handover(sources[1]) ? sources[0] : sources[1];
    const std::int64_t due = handover(next);
    if (due > end) break;
    block.resize(static_cast<std::size_t>(next.block));
    for (std::int64_t i = 0; i < next.block; ++i) {
      block[static_cast<std::size_t>(i)] = static_cast<float>(
          0.4 * std::sin(2 * std::numbers::pi * next.hz * double(next.sent + i) / kSimRate));
    }
    const std::int64_t late = next.lateness > 0 ? std::int64_t(random() % next.lateness) : 0;
    add(mixer, int(&next - sources), due + late, block);
    next.sent += next.block;
    const std::vector<float> mix = take(mixer, mixer.readyUpTo());
    system.feed(mix.data(), mix.size());
    microphone.feed(mix.data(), mix.size());
  }
  ASSERT_GT(system.readings().size(), std::size_t(kMinutes * 60 * 50 * 0.99));
  EXPECT_EQ(system.breaks(), std::vector<double>{});
  EXPECT_EQ(microphone.breaks(), std::vector<double>{});
}

}  // namespace
}  // namespace host
