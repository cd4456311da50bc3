/*
 * Tests Exporter::buildComposition, which lays spans of media files end to end on one timeline.
 * Each span names a file, or none for the take, with an in and an out time in milliseconds. Tracks
 * are keyed by type and ordinal, such as "video#0" or "audio#1", and a span adds a segment only to
 * the tracks its file holds. Real clips from makeClip are used to check placements, duration,
 * clamping to a file's length, single probing and the refusals.
 */
#include <array>
#include <fstream>
#include <limits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/contract/capture_error.h"
#include "host/linux/ff_error.h"
#include "host/media/composition.h"
#include "host/media/exporter.h"
#include "tests/host/media/media_fixtures.h"

namespace host {
namespace {

using media_fixtures::Clip;
using media_fixtures::makeClip;
using media_fixtures::ScratchFolder;

// Keys come out in the composition's track order.
std::vector<std::string> keysOf(const Composition& composition) {
  std::vector<std::string> keys;
  for (const auto& track : composition.tracks()) keys.push_back(track.key.text());
  return keys;
}

// (atMs, sourceInMs, sourceOutMs) of every segment of a track.
std::vector<std::array<std::int64_t, 3>> placementsOf(const CompositionTrack& track) {
  std::vector<std::array<std::int64_t, 3>> placements;
  for (const auto& s : track.segments) placements.push_back({s.atMs, s.sourceInMs, s.sourceOutMs});
  return placements;
}

TEST(Composition, EmptySpanListIsAnEmptyTimeline) {
  // With no spans the nonexistent take causes no error and the timeline stays empty.
  const Composition composition = Exporter::buildComposition("/nonexistent.mp4", {});
  EXPECT_TRUE(composition.tracks().empty());
  EXPECT_EQ(composition.durationMs(), 0);
}

TEST(Composition, SpansFollowEachOtherWithoutGaps) {
  ScratchFolder folder;
  const auto take = makeClip(folder / "take.mp4", {.seconds = 12.5});
  // The second span starts at 5000 on the timeline although its source starts at 10000; 5000 +
  // 2000 gives 7000.
  const Composition composition =
      Exporter::buildComposition(take, {{std::nullopt, 0, 5000}, {std::nullopt, 10000, 12000}});
  EXPECT_EQ(composition.durationMs(), 7000);
  // The default clip holds one video and one audio track, and both get the same placements.
  EXPECT_EQ(keysOf(composition), (std::vector<std::string>{"video#0", "audio#0"}));
  for (const auto& track : composition.tracks()) {
    EXPECT_EQ(placementsOf(track), (std::vector<std::array<std::int64_t, 3>>{{0, 0, 5000}, {5000, 10000, 12000}}))
        << track.key.text();
  }
}

TEST(Composition, TracksAreKeyedByTypeAndOrdinalAndMissingOnesLeaveGaps) {
  ScratchFolder folder;
  const auto take = makeClip(folder / "take.mp4", {.seconds = 2, .tones = {440, 880}});
  const auto other = makeClip(folder / "other.mp4", {.seconds = 2, .tones = {440}});
  const auto audioOnly = makeClip(folder / "voice.m4a", {.seconds = 2, .video = false});
  const Composition composition = Exporter::buildComposition(
      take, {{std::nullopt, 0, 1000}, {other, 0, 1500}, {audioOnly, 0, 500}, {std::nullopt, 1000, 2000}});
  EXPECT_EQ(keysOf(composition), (std::vector<std::string>{"video#0", "audio#0", "audio#1"}));
  const auto& tracks = composition.tracks();
  using Placements = std::vector<std::array<std::int64_t, 3>>;
  // The audio-only span leaves the picture empty for its length; later spans stay in step.
  EXPECT_EQ(placementsOf(tracks[0]), (Placements{{0, 0, 1000}, {1000, 0, 1500}, {3000, 1000, 2000}}));
  EXPECT_EQ(placementsOf(tracks[1]),
            (Placements{{0, 0, 1000}, {1000, 0, 1500}, {2500, 0, 500}, {3000, 1000, 2000}}));
  // Only the take has a second audio track: silent during the other files' spans.
  EXPECT_EQ(placementsOf(tracks[2]), (Placements{{0, 0, 1000}, {3000, 1000, 2000}}));
  EXPECT_EQ(composition.durationMs(), 4000);
}

TEST(Composition, DataTracksTakeNoOrdinal) {
  ScratchFolder folder;
  // The timecode track of this clip gets no key, neither video nor audio.
  const auto take = makeClip(folder / "take.mov", {.seconds = 1, .timecodeTrack = true});
  // Checks that the clip really has a third stream, so the result below proves the data track was
  // skipped.
  ASSERT_GT(media_fixtures::streamsOf(take).size(), 2u) << "the fixture lacks its data track";
  const Composition composition = Exporter::buildComposition(take, {{std::nullopt, 0, 1000}});
  EXPECT_EQ(keysOf(composition), (std::vector<std::string>{"video#0", "audio#0"}));
}

TEST(Composition, AFileUsedBySeveralSpansIsProbedOnce) {
  ScratchFolder folder;
  const auto take = makeClip(folder / "take.mp4", {.seconds = 2});
  const auto other = makeClip(folder / "other.mp4", {.seconds = 2});
  const Composition composition = Exporter::buildComposition(
      take, {{other, 0, 500}, {std::nullopt, 0, 500}, {other, 1000, 1500}});
  const auto& spans = composition.spans();
  ASSERT_EQ(spans.size(), 3u);
  EXPECT_EQ(spans[0].file, spans[2].file);
  EXPECT_NE(spans[0].file, spans[1].file);
}

TEST(Composition, FailuresEndTheWholeBuild) {
  ScratchFolder folder;
  const auto take = makeClip(folder / "take.mp4", {.seconds = 1});
  std::filesystem::path notMedia = folder / "notes.mp4";
  std::ofstream(notMedia) << "not a media file";
  // The first span is fine, yet the missing file of the second fails the whole build.
  EXPECT_THROW(Exporter::buildComposition(take, {{std::nullopt, 0, 500}, {folder / "missing.mp4", 0, 500}}),
               ff::Error);
  EXPECT_THROW(Exporter::buildComposition(take, {{notMedia, 0, 500}}), ff::Error);
  // A span without "outMs" ends at 0: reversed, refused; one without "inMs" starts at 0.
  EXPECT_THROW(Exporter::buildComposition(take, {{std::nullopt, 500, 0}}), CaptureError);
  // A zero-length span adds nothing: 0 + 300 gives 300.
  EXPECT_EQ(Exporter::buildComposition(take, {{std::nullopt, 0, 0}, {std::nullopt, 0, 300}}).durationMs(), 300);
}

TEST(Composition, SpansKeepOnlyWhatTheirFileHolds) {
  ScratchFolder folder;
  const auto take = makeClip(folder / "take.mp4", {.seconds = 2});
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  // An out time past the end is clamped to the file's length, so the duration measures that
  // length.
  const Composition whole = Exporter::buildComposition(take, {{std::nullopt, 0, kMax}});
  // The file's own length, rounded up to the millisecond: about the two seconds it holds.
  const std::int64_t reach = whole.durationMs();
  EXPECT_GE(reach, 2000);
  EXPECT_LT(reach, 2100);

  // Trace: kMin–500 clamps to 0–500 at 0; −5000 to kMax becomes 0 to reach at 500. A start past
  // the end leaves no segment, and 1500 to a billion becomes 1500 to reach at 500 + reach.
  const Composition composition = Exporter::buildComposition(
      take, {{std::nullopt, kMin, 500}, {std::nullopt, -5000, kMax}, {std::nullopt, 1'000'000'000, kMax},
             {std::nullopt, 1500, 1'000'000'000}});
  using Placements = std::vector<std::array<std::int64_t, 3>>;
  for (const auto& track : composition.tracks()) {
    EXPECT_EQ(placementsOf(track), (Placements{{0, 0, 500}, {500, 0, reach}, {500 + reach, 1500, reach}}))
        << track.key.text();
  }
  EXPECT_EQ(composition.durationMs(), 500 + reach + reach - 1500);
}

TEST(Composition, PathsReachOnlyTheFileProtocol) {
  // Read as a file name relative to the working folder, never as a URL.
  EXPECT_THROW(Exporter::buildComposition("http://127.0.0.1:9/take.mp4", {{std::nullopt, 0, 500}}), ff::Error);
  EXPECT_THROW(Exporter::buildComposition("concat:/etc/passwd", {{std::nullopt, 0, 500}}), ff::Error);
  // A name the system would end at its NUL, naming another file, is refused, the NUL shown.
  ScratchFolder folder;
  const auto take = makeClip(folder / "take.mp4", {.seconds = 1});
  try {
    // The appended two characters are a NUL and an "x", so the name without its tail would be the
    // real take.
    Exporter::buildComposition(take.string() + std::string("\0x", 2), {{std::nullopt, 0, 500}});
    ADD_FAILURE() << "the file before the NUL was opened";
  } catch (const ff::Error& failure) {
    EXPECT_THAT(failure.what(), testing::HasSubstr("take.mp4\\u0000x': the name holds a NUL character"));
  }
}

}  // namespace
}  // namespace host
