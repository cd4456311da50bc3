#include <gtest/gtest.h>

#include "host/media/composition.h"
#include "host/player/player_timeline.h"
#include "tests/host/media/media_fixtures.h"

namespace host {
namespace {

using media_fixtures::Clip;
using media_fixtures::makeClip;
using media_fixtures::ScratchFolder;

// The length-prefixed form of an EDL value.
std::string quoted(const std::string& value) { return "%" + std::to_string(value.size()) + "%" + value; }

TEST(PlayerTimeline, SpansBecomeSegmentsWithExactTimesAndQuotedPaths) {
  ScratchFolder folder;
  const auto take = makeClip(folder / "take.mp4", {.seconds = 3});
  // Commas, semicolons and percent signs would otherwise end or escape an EDL value.
  const auto other = makeClip(folder / "other, 50%; é.mp4", {.seconds = 2});
  // The span from 2500 to 2500 has no length and is left out. The duration is 1500 + 995 + 999 =
  // 3494.
  const auto timeline = timelineOf(Composition::build(
      take, {{std::nullopt, 0, 1500}, {other, 1005, 2000}, {std::nullopt, 2500, 2500}, {std::nullopt, 2000, 2999}}));
  ASSERT_TRUE(timeline);
  EXPECT_EQ(timeline->url, "edl://" + quoted(take.string()) + ",start=0.000,length=1.500;" +
                               quoted(other.string()) + ",start=1.005,length=0.995;" +
                               quoted(take.string()) + ",start=2.000,length=0.999");
  EXPECT_EQ(timeline->durationMs, 3494);
  // A take with at most one audio track needs no mix.
  EXPECT_EQ(timeline->audioMix, "");
}

TEST(PlayerTimeline, NothingToPlayIsNoTimeline) {
  ScratchFolder folder;
  const auto take = makeClip(folder / "take.mp4", {.seconds = 1});
  EXPECT_FALSE(timelineOf(Composition::build(take, {})));
  // No spans, or only spans of no length, give no timeline.
  EXPECT_FALSE(timelineOf(Composition::build(take, {{std::nullopt, 500, 500}})));
}

TEST(PlayerTimeline, SeveralAudioTracksAreMixedIntoOne) {
  ScratchFolder folder;
  const auto take = makeClip(folder / "take.mp4", {.seconds = 1, .tones = {440, 880}});
  const auto sound = makeClip(folder / "sound.m4a", {.seconds = 1, .video = false, .tones = {440, 0, 660}});
  const auto clip = makeClip(folder / "clip.mp4", {.seconds = 1, .tones = {}});
  struct Case {
    std::filesystem::path file;
    std::string mix;
  };
  // Each tones entry gives one track, so the take has two and the sound file three. Video is
  // passed through a null filter only where there is video. A clip without tones needs no mix.
  const Case cases[] = {
      {take, "[aid1][aid2]amix=inputs=2:normalize=0[ao];[vid1]null[vo]"},
      {sound, "[aid1][aid2][aid3]amix=inputs=3:normalize=0[ao]"},
      {clip, ""},
  };
  for (const Case& c : cases) {
    const auto timeline = timelineOf(Composition::build(c.file, {{std::nullopt, 0, 1000}}));
    ASSERT_TRUE(timeline) << c.file;
    EXPECT_EQ(timeline->audioMix, c.mix) << c.file;
  }
}

TEST(PlayerTimeline, PositionsAreTruncatedToWholeMilliseconds) {
  // Values are truncated, never rounded: 1.2349 gives 1234 and 59.9999999 gives 59999. 0.1 and
  // 1.005 still give 100 and 1005, and a small negative value gives 0.
  const std::pair<double, std::int64_t> cases[] = {
      {0.0, 0}, {1.2349, 1234}, {1.234, 1234}, {0.0999, 99}, {0.1, 100},
      {1.005, 1005}, {59.9999999, 59999}, {3600.0, 3600000}, {-0.0004, 0},
  };
  for (const auto& [seconds, ms] : cases) EXPECT_EQ(positionMs(seconds), ms) << seconds;
}

}  // namespace
}  // namespace host
