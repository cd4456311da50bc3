/*
 * Tests Storyboard, a view over a Sidecar that lists the cut named by order, maps between output
 * and source times, and edits segments and order. The board works on the sidecar it was built
 * from, not on a copy: kept() returns pointers into sidecar.segments, and cues set after
 * construction are seen. So the tests edit through the board and then inspect the sidecar's
 * segments and order directly. Small builders make segments of this take (kept) or of another take
 * (fromOtherTake), and describe, failureOf and snapshot turn segment lists, thrown failures and
 * whole documents into strings for exact comparison.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/errors.h"
#include "base/json.h"
#include "core/model/storyboard.h"

namespace core {
namespace {

// state is left at its default, which describe prints as kept.
Segment kept(std::string id, std::int64_t in, std::int64_t out) {
  return Segment{.id = std::move(id), .sourceInMs = in, .sourceOutMs = out};
}

Segment fromOtherTake(std::string id, std::int64_t in, std::int64_t out) {
  Segment segment = kept(std::move(id), in, out);
  segment.title = "Borrowed";
  // On split, title and note stay with the head, while sourceFile and sourceDurationMs are copied
  // to the tail.
  segment.extra = {{"sourceFile", "Other.mp4"}, {"sourceDurationMs", 9000}, {"note", 1}};
  return segment;
}

Sidecar sidecarOf(std::vector<Segment> segments, std::vector<std::string> order) {
  return Sidecar{.generator = "test",
                 .file = "Take.mp4",
                 .durationMs = 60000,
                 .segments = std::move(segments),
                 .order = std::move(order)};
}

// Segments as "id [in, out) state" for whole-list comparisons.
std::vector<std::string> describe(const std::vector<Segment>& segments) {
  std::vector<std::string> lines;
  for (const Segment& s : segments) {
    lines.push_back(s.id + " [" + std::to_string(s.sourceInMs) + ", " +
                    std::to_string(s.sourceOutMs) + ") " + s.state);
  }
  return lines;
}

// Returns what() of a thrown base::Failure, or "no failure" if the call returns, so refused and
// accepted operations compare as text. Exceptions not derived from base::Failure pass through.
std::string failureOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const base::Failure& failure) {
    return failure.what();
  }
  return "no failure";
}

// Compact JSON of the whole sidecar acts as a fingerprint: equal snapshots mean no written field
// changed.
std::string snapshot(const Sidecar& sidecar) {
  return base::writeJson(sidecar.toJson(), base::JsonStyle::compact);
}

TEST(StoryboardTest, ListsTheCutThatOrderNames) {
  Sidecar sidecar = sidecarOf({kept("a", 0, 1000), kept("b", 1000, 3000), kept("c", 5000, 5500)},
                              {"c", "a"});
  sidecar.segments[2].state = kStateDeleted;  // the cut is what order names, state aside
  Storyboard board(sidecar);
  const std::vector<Segment*> cut = board.kept();
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_EQ(cut[0], &sidecar.segments[2]);
  EXPECT_EQ(cut[1], &sidecar.segments[0]);
  // order is [c, a], so the output is c's 500 ms then a's 1000 ms: 1500 in total, with a starting
  // at 500. b is outside the cut and reports 0.
  EXPECT_EQ(board.renderedDurationMs(), 1500);
  EXPECT_EQ(board.renderPlan(), (std::vector<RenderSpan>{{5000, 5500}, {0, 1000}}));
  EXPECT_EQ(board.outputStartOf("a"), 500);
  EXPECT_EQ(board.outputStartOf("b"), 0);
}

// The unknown id is found when each listing runs, not when the board is built, and each listing
// throws the same message.
TEST(StoryboardTest, EveryListingOfACutWithAnUnknownIdFails) {
  Sidecar sidecar = sidecarOf({kept("a", 0, 1000)}, {"a", "seg_09"});
  Storyboard board(sidecar);
  const std::function<void()> listings[] = {
      [&] { board.kept(); },          [&] { board.renderedDurationMs(); },
      [&] { board.renderPlan(); },    [&] { board.outputCues(); },
      [&] { board.locate(0); },       [&] { board.outputMsForSource(0); },
      [&] { board.outputStartOf("a"); }, [&] { board.snipOutputRangeRaw(0, 500); },
  };
  for (const auto& listing : listings) {
    EXPECT_EQ(failureOf(listing), "Invalid argument(s): unknown segment seg_09");
  }
  // The failed listings left segments unchanged.
  EXPECT_EQ(sidecar.segments.size(), 1u);
}

// A null in the file's order is recorded by the read. Listings then throw TypeError with the
// recorded text instead of skipping the entry.
TEST(StoryboardTest, NonStringInTheFileOrderFailsEveryListing) {
  Sidecar sidecar = Sidecar::fromJson(base::parseJson(
      R"({"media": {"file": "T.mp4", "durationMs": 1},
          "segments": [{"id": "a", "sourceInMs": 0, "sourceOutMs": 1}], "order": ["a", null]})"));
  Storyboard board(sidecar);
  EXPECT_EQ(failureOf([&] { board.kept(); }),
            "type 'Null' is not a subtype of type 'String' in type cast");
  EXPECT_THROW(board.renderPlan(), base::TypeError);
}

TEST(StoryboardTest, AnEmptyCutHasNothingToShow) {
  Sidecar sidecar = sidecarOf({kept("a", 0, 1000)}, {});
  Storyboard board(sidecar);
  EXPECT_TRUE(board.kept().empty());
  EXPECT_EQ(board.renderedDurationMs(), 0);
  EXPECT_TRUE(board.renderPlan().empty());
  // Cues added after construction are visible to the board, but cues of a segment outside the cut
  // produce no output.
  sidecar.cues = {TranscriptCue{"a", 0, 500, "Hello"}};
  EXPECT_TRUE(board.outputCues().empty());
  EXPECT_FALSE(board.locate(0));
  EXPECT_FALSE(board.outputMsForSource(0));
  // An id outside the cut maps to output start 0 rather than failing.
  EXPECT_EQ(board.outputStartOf("a"), 0);
}

TEST(StoryboardTest, SplitMakesTailsAfterTheHead) {
  Sidecar sidecar = sidecarOf({kept("seg_01", 0, 10000), kept("seg_02", 10000, 20000)},
                              {"seg_02", "seg_01"});
  sidecar.segments[0].title = "Intro";
  sidecar.segments[0].extra = {{"note", 1}};
  Storyboard board(sidecar);

  // A split keeps the head's id and inserts the tail right after it, in segments and in order,
  // named by appending b. Splitting seg_01 again at 2000 cannot reuse seg_01b, so the new tail is
  // seg_01bb and sits between the head and seg_01b.
  EXPECT_EQ(board.split("seg_01", 4000), (SplitIds{"seg_01", "seg_01b"}));
  EXPECT_EQ(board.split("seg_01", 2000), (SplitIds{"seg_01", "seg_01bb"}));
  EXPECT_EQ(describe(sidecar.segments),
            (std::vector<std::string>{"seg_01 [0, 2000) kept", "seg_01bb [2000, 4000) kept",
                                      "seg_01b [4000, 10000) kept", "seg_02 [10000, 20000) kept"}));
  EXPECT_EQ(sidecar.order, (std::vector<std::string>{"seg_02", "seg_01", "seg_01bb", "seg_01b"}));
  // Title and other extras stay with the head.
  EXPECT_EQ(sidecar.segments[0].title, "Intro");
  EXPECT_EQ(sidecar.segments[1].title, std::nullopt);
  EXPECT_TRUE(sidecar.segments[1].extra.empty());
}

TEST(StoryboardTest, SplitTailsOfDeletedAndBorrowedSegments) {
  Sidecar sidecar = sidecarOf({kept("seg_01", 0, 5000), fromOtherTake("reuse_01", 100, 900)},
                              {"reuse_01"});
  sidecar.segments[0].state = kStateDeleted;
  Storyboard board(sidecar);

  // The head is deleted, so its tail is deleted too, and order, which never held the head, is left
  // alone.
  board.split("seg_01", 1000);
  EXPECT_EQ(sidecar.segments[1].state, kStateDeleted);
  EXPECT_EQ(sidecar.order, (std::vector<std::string>{"reuse_01"}));

  board.split("reuse_01", 500);
  // Index 3 because segments now hold seg_01, seg_01b, reuse_01 and then reuse_01's tail.
  const Segment& tail = sidecar.segments[3];
  EXPECT_EQ(tail.id, "reuse_01b");
  EXPECT_EQ(tail.title, std::nullopt);
  EXPECT_EQ(base::writeJson(tail.extra, base::JsonStyle::compact),
            R"({"sourceFile":"Other.mp4","sourceDurationMs":9000})");
  // Both halves of the borrowed segment play, head then tail, in their source times.
  EXPECT_EQ(board.renderPlan(), (std::vector<RenderSpan>{{100, 500}, {500, 900}}));
}

TEST(StoryboardTest, RefusedEditsLeaveTheSidecarUntouched) {
  Sidecar sidecar = sidecarOf({kept("seg_01", 0, 5000), kept("seg_02", 5000, 6000)}, {"seg_01"});
  sidecar.segments[1].state = kStateDeleted;
  Storyboard board(sidecar);
  const std::string before = snapshot(sidecar);
  const std::pair<std::function<void()>, const char*> refusals[] = {
      {[&] { board.split("seg_01", 0); }, "Invalid argument(s): split point 0 outside (0, 5000)"},
      {[&] { board.split("seg_01", 5000); },
       "Invalid argument(s): split point 5000 outside (0, 5000)"},
      {[&] { board.split("seg_01", -3); }, "Invalid argument(s): split point -3 outside (0, 5000)"},
      {[&] { board.split("nope", 10); }, "Invalid argument(s): unknown segment nope"},
      {[&] { board.deleteSegment("nope"); }, "Invalid argument(s): unknown segment nope"},
      {[&] { board.reorder("seg_02", 0); }, "Invalid argument(s): seg_02 not in order (deleted?)"},
  };
  // Each refusal must leave the snapshot unchanged, so the checks run before anything is written.
  // The split point must lie strictly inside the segment: both ends, 0 and 5000, are refused as
  // well as -3.
  for (const auto& [refusal, text] : refusals) {
    EXPECT_EQ(failureOf(refusal), text);
    EXPECT_EQ(snapshot(sidecar), before);
  }
}

TEST(StoryboardTest, ReorderClampsTheTargetAndDeleteLeavesTheCut) {
  Sidecar sidecar = sidecarOf(
      {kept("a", 0, 1), kept("b", 1, 2), kept("c", 2, 3), kept("d", 3, 4), kept("e", 4, 5)},
      {"a", "b", "c", "d", "e"});
  Storyboard board(sidecar);
  // The target index is clamped: 99 moves b to the end and -4 moves e to the front. The index
  // counts positions after the moved id is taken out: d to 1 in [e, a, c, d, b] gives [e, a, c, b]
  // and then [e, d, a, c, b].
  board.reorder("b", 99);
  EXPECT_EQ(sidecar.order, (std::vector<std::string>{"a", "c", "d", "e", "b"}));
  board.reorder("e", -4);
  EXPECT_EQ(sidecar.order, (std::vector<std::string>{"e", "a", "c", "d", "b"}));
  board.reorder("d", 1);
  EXPECT_EQ(sidecar.order, (std::vector<std::string>{"e", "d", "a", "c", "b"}));

  // Deleting marks the segment deleted and takes it out of order, but it stays in segments.
  board.deleteSegment("a");
  EXPECT_EQ(sidecar.segments[0].state, kStateDeleted);
  EXPECT_EQ(sidecar.order, (std::vector<std::string>{"e", "d", "c", "b"}));
  board.deleteSegment("a");  // already out of the cut: only the state is set again
  EXPECT_EQ(sidecar.order.size(), 4u);
}

TEST(StoryboardTest, MapsBetweenOutputAndSourceTimelines) {
  // Output: a = [0, 3000) from source [1000, 4000), r = [3000, 5000) from another take's
  // [10000, 12000); the source gap [4000, 10000) of this take is not in the cut.
  Sidecar sidecar = sidecarOf({kept("a", 1000, 4000), fromOtherTake("r", 10000, 12000)}, {"a", "r"});
  Storyboard board(sidecar);

  const struct {
    std::int64_t outputMs;
    const char* id;
    std::int64_t sourceMs;
  } located[] = {{0, "a", 1000},     {2999, "a", 3999},  {3000, "r", 10000},
                 {5000, "r", 11999}, {99999, "r", 11999}, {-5, "a", 995}};
  // locate clamps from above: 5000, the output's exclusive end, and 99999 both land on r's last
  // millisecond, 11999. It does not clamp from below: -5 is mapped through a as 1000 - 5 = 995.
  for (const auto& c : located) {
    const std::optional<SourcePosition> position = board.locate(c.outputMs);
    ASSERT_TRUE(position) << c.outputMs;
    EXPECT_EQ(position->segment.id, c.id) << c.outputMs;
    EXPECT_EQ(position->sourceMs, c.sourceMs) << c.outputMs;
  }

  // The match is end-exclusive: 4000 is a's end and lies in the gap, and 999 lies before a. 11000
  // falls in r even though r comes from other media, giving 3000 + (11000 - 10000) = 4000.
  EXPECT_EQ(board.outputMsForSource(1000), 0);
  EXPECT_EQ(board.outputMsForSource(3999), 2999);
  EXPECT_EQ(board.outputMsForSource(4000), std::nullopt);
  EXPECT_EQ(board.outputMsForSource(11000), 4000);  // matched whatever the media
  EXPECT_EQ(board.outputMsForSource(999), std::nullopt);
}

TEST(StoryboardTest, SplitAtOutputOnlyInsideASegment) {
  Sidecar sidecar = sidecarOf({kept("a", 0, 1000), kept("b", 5000, 6000)}, {"a", "b"});
  Storyboard board(sidecar);
  // Output boundaries 0, 1000 and 2000 and the time 2500 past the end split nothing.
  for (std::int64_t boundary : {0, 1000, 2000, 2500}) board.splitAtOutput(boundary);
  EXPECT_EQ(sidecar.segments.size(), 2u);
  // 1250 lies 250 ms into b, whose output starts at 1000, so b splits at source 5000 + 250 = 5250.
  board.splitAtOutput(1250);
  EXPECT_EQ(describe(sidecar.segments),
            (std::vector<std::string>{"a [0, 1000) kept", "b [5000, 5250) kept",
                                      "bb [5250, 6000) kept"}));
}

TEST(StoryboardTest, SnipInsideOneSegmentKeepsHeadAndTail) {
  Sidecar sidecar = sidecarOf({kept("seg_01", 0, 10000)}, {"seg_01"});
  Storyboard board(sidecar);
  // The snip splits at its end and then at its start: 5000 makes seg_01b, then 2000 makes
  // seg_01bb. The middle piece is marked deleted and leaves order, and the output drops from 10000
  // to 7000.
  board.snipOutputRangeRaw(2000, 5000);
  EXPECT_EQ(describe(sidecar.segments),
            (std::vector<std::string>{"seg_01 [0, 2000) kept", "seg_01bb [2000, 5000) deleted",
                                      "seg_01b [5000, 10000) kept"}));
  EXPECT_EQ(sidecar.order, (std::vector<std::string>{"seg_01", "seg_01b"}));
  EXPECT_EQ(board.renderedDurationMs(), 7000);
}

TEST(StoryboardTest, SnipOverWholeSegmentsAndAcrossBoundaries) {
  Sidecar sidecar = sidecarOf(
      {kept("a", 0, 1000), kept("b", 1000, 2000), kept("c", 2000, 3000), kept("d", 3000, 4000)},
      {"a", "b", "c", "d"});
  Storyboard board(sidecar);
  board.snipOutputRangeRaw(1000, 3000);  // exactly b and c: nothing split
  EXPECT_EQ(sidecar.segments.size(), 4u);
  EXPECT_EQ(sidecar.order, (std::vector<std::string>{"a", "d"}));

  // After the first snip the output is a [0, 1000) then d [1000, 2000), so 500..1500 covers a's
  // second half and d's first half. The middle pieces ab and d's head are deleted, and the kept
  // tail db plays in d's place.
  board.snipOutputRangeRaw(500, 1500);  // the end of a and the start of d
  EXPECT_EQ(describe(sidecar.segments),
            (std::vector<std::string>{"a [0, 500) kept", "ab [500, 1000) deleted",
                                      "b [1000, 2000) deleted", "c [2000, 3000) deleted",
                                      "d [3000, 3500) deleted", "db [3500, 4000) kept"}));
  EXPECT_EQ(board.renderPlan(), (std::vector<RenderSpan>{{0, 500}, {3500, 4000}}));
}

TEST(StoryboardTest, OutputCuesFollowTheCutOrderAndStayInTheirSegment) {
  Sidecar sidecar = sidecarOf({kept("a", 0, 4000), kept("b", 4000, 8000)}, {"b", "a"});
  // A cue is placed only if its start lies in its named segment's source span, end exclusive, and
  // its end is cut back to that segment's end. It is shifted by the segment's output start: b
  // plays first, so a starts at 4000 and a's 500 maps to 4500. The output lists cues in cut order.
  sidecar.cues = {
      {"a", 500, 1500, "first"},
      {"b", 4000, 9000, "runs past b"},   // end cut back to b's end
      {"a", 4000, 4500, "at a's end"},    // starts at a's sourceOutMs: not in a
      {"a", 3000, 3500, "late in a"},
      {"b", 100, 200, "names b, starts in a"},
  };
  Storyboard board(sidecar);
  EXPECT_EQ(board.outputCues(), (std::vector<OutputCue>{{0, 4000, "runs past b"},
                                                         {4500, 5500, "first"},
                                                         {7000, 7500, "late in a"}}));
}

TEST(StoryboardTest, CuesFollowTheTailsOfTheirSegmentThroughSnips) {
  Sidecar sidecar = sidecarOf({kept("seg_01", 0, 10000), kept("seg_01b", 10000, 12000),
                               fromOtherTake("seg_01bb", 0, 10000)},
                              {"seg_01", "seg_01b", "seg_01bb"});
  sidecar.cues = {{"seg_01", 1000, 1500, "one"},
                  {"seg_01", 3000, 3500, "snipped"},
                  {"seg_01", 6000, 6500, "two"},
                  {"seg_01", 11000, 11100, "seg_01 in seg_01b"},
                  {"seg_01b", 11000, 11500, "three"},
                  {"seg_01b", 1200, 1300, "names a tail, starts in its head"}};
  Storyboard board(sidecar);
  // Latest range first, as tightening does.
  board.snipOutputRangeRaw(8000, 9000);
  // The first snip split seg_01 at 9000 and 8000, and the tail names seg_01b and seg_01bb were
  // taken, so the new pieces got seg_01bbb and seg_01bbbb. This snip's splits at 5000 and 2000 go
  // on to five and six b's.
  board.snipOutputRangeRaw(2000, 5000);
  EXPECT_EQ(describe(sidecar.segments),
            (std::vector<std::string>{"seg_01 [0, 2000) kept", "seg_01bbbbbb [2000, 5000) deleted",
                                      "seg_01bbbbb [5000, 8000) kept",
                                      "seg_01bbbb [8000, 9000) deleted",
                                      "seg_01bbb [9000, 10000) kept",
                                      "seg_01b [10000, 12000) kept",
                                      "seg_01bb [0, 10000) kept"}));
  // The other take's segment with a look-alike id owns none of this take's cues.
  EXPECT_EQ(board.outputCues(), (std::vector<OutputCue>{{1000, 1500, "one"},
                                                         {3000, 3500, "two"},
                                                         {7000, 7100, "seg_01 in seg_01b"},
                                                         {7000, 7500, "three"}}));
}

}  // namespace
}  // namespace core
