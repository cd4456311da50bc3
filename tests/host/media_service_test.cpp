/*
 * Tests MediaService on generated clips. exportCut joins spans from the take and from other files,
 * applies a look only when its ground is a valid colour, and returns the output path. audioPeaks
 * returns as many buckets as the limit asks, up to AudioPeaks::kMaxBuckets.
 */
#include <gtest/gtest.h>

#include "engine/value.h"
#include "host/audio_peaks.h"
#include "host/media_service.h"
#include "media_fixtures.h"

namespace host {
namespace {

using media_fixtures::Clip;
using media_fixtures::makeClip;
using media_fixtures::ScratchFolder;

TEST(MediaService, ExportReadsSpansAndLookAndAnswersTheOutputPath) {
  ScratchFolder folder;
  const auto take = makeClip(folder / "take.mp4", {.seconds = 2});
  const auto other = makeClip(folder / "other.mp4", {.seconds = 2, .color = "blue"});
  MediaService service;
  ExportRequest request{take.string(), (folder / "cut.mp4").string(),
                        {{std::nullopt, 0, 1000}, {other.string(), 1000, 2000}},
                        engine::ValueMap{{"ground", "#12345"}, {"paddingPx", 40}}};
  // Not a colour: no look at all.
  EXPECT_EQ(service.exportCut(request), request.outPath);
  // 0.5 s lies in the first span, taken from the red take, and 1.5 s lies in the second, taken
  // from the blue other clip. Two one-second spans make a duration of 2 s, within 0.03 s.
  EXPECT_TRUE(media_fixtures::near(media_fixtures::pixelAt(request.outPath, 0.5, 4, 4), {255, 0, 0}));
  EXPECT_TRUE(media_fixtures::near(media_fixtures::pixelAt(request.outPath, 1.5, 4, 4), {0, 0, 255}));
  EXPECT_NEAR(media_fixtures::durationOf(request.outPath), 2.0, 0.03);

  // With a valid ground, the pixel at (4, 4) falls inside the 40-pixel padding, so it shows white.
  request.look = engine::ValueMap{{"ground", "#ffffff"}, {"paddingPx", 40}, {"cornerRadiusPx", 8}};
  EXPECT_EQ(service.exportCut(request), request.outPath);
  EXPECT_TRUE(media_fixtures::near(media_fixtures::pixelAt(request.outPath, 0.5, 4, 4), {255, 255, 255}));
}

TEST(MediaService, PeaksAreCappedAtTheirLimit) {
  ScratchFolder folder;
  const auto take = makeClip(folder / "take.mp4", {.seconds = 1});
  MediaService service;
  EXPECT_EQ(service.audioPeaks({take.string(), 5}).size(), 5u);
  // A limit of 2^40 is capped at kMaxBuckets.
  EXPECT_EQ(service.audioPeaks({take.string(), std::int64_t{1} << 40}).size(),
            static_cast<std::size_t>(AudioPeaks::kMaxBuckets));
}

}  // namespace
}  // namespace host
