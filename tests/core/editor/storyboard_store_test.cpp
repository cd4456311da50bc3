/*
 * Tests StoryboardStore's editing: loading and selection, edits saved to the take file, the undo
 * and redo history with its 100-step cap, what happens when an edit or its save fails, range
 * snips, marks, reordering, lifting, adding from the bin, edge trims and the timed status text.
 * Edits are checked both through the store's state and through fileText(), the saved file, because
 * each edit writes the file and undo and redo must restore it byte for byte. The fixture's
 * breakSaving and repairSaving make saves fail and work again, so tests can check that a failed
 * save leaves the store and its history as they were and sets the error.
 */
#include "core/editor/storyboard_store.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/errors.h"
#include "support/run_task.h"
#include "tests/core/editor/storyboard_store_fixture.h"

namespace {

using core::Edge;
using core::StoryboardStore;
using testing::ElementsAre;
using testing_support::takeOf;

class StoryboardStoreTest : public testing_support::StoreTest {};

// Gives an empty string when there is no error, so comparing with "" asserts that an edit
// succeeded.
std::string errorText(const StoryboardStore& store) {
  return store.error() ? store.error()->toString() : "";
}

TEST_F(StoryboardStoreTest, LoadSelectsTheFirstKeptSegmentOrFails) {
  auto take = takeOf({{0, 5000}, {5000, 10000}});
  // The first id in the order, not the first segment in the file, becomes the selection; totalMs
  // sums the kept segments.
  take.order = {"seg_02", "seg_01"};
  writeTake(take);
  auto store = open();
  EXPECT_EQ(store->selectedId(), "seg_02");
  EXPECT_EQ(store->totalMs(), 10000);
  EXPECT_EQ(store->mediaPath(), folder() + "/Take.mp4");

  take.order = {};
  writeTake(take);
  // With no kept segments, nothing is selected.
  EXPECT_EQ(open()->selectedId(), std::nullopt);

  take.order = {"seg_09"};
  writeTake(take);
  // The store is created without loading so that load's exception reaches EXPECT_THROW; an id in
  // the order with no matching segment raises ArgumentError.
  auto broken = StoryboardStore::create(
      capture, sidecarPath(), std::make_shared<core::MethodChannelPlayer>(*messengers.app));
  EXPECT_THROW(testing_support::runTask(broken->load()), base::ArgumentError);
  EXPECT_FALSE(broken->loaded());
  auto missing =
      StoryboardStore::create(capture, folder() + "/None.quorvane.json",
                              std::make_shared<core::MethodChannelPlayer>(*messengers.app));
  // A take file that does not exist raises FileError.
  EXPECT_THROW(testing_support::runTask(missing->load()), base::FileError);
}

TEST_F(StoryboardStoreTest, UndoAndRedoRestoreTheFileByteForByte) {
  writeTake(takeOf({{0, 5000}, {5000, 10000}}));
  auto store = open();
  const std::string original = fileText();

  const std::uint64_t loadedCues = store->cuesRevision();
  store->setPlayhead(2000);
  store->splitHere();
  ASSERT_EQ(errorText(*store), "");
  // Splitting seg_01 at 2000 keeps seg_01 for 0..2000 and adds seg_01b for the rest.
  EXPECT_THAT(keptIds(*store), ElementsAre("seg_01", "seg_01b", "seg_02"));
  const std::string split = fileText();
  EXPECT_NE(split, original);
  EXPECT_EQ(store->cuesRevision(), loadedCues);  // an edit keeps the cue objects

  store->undo();
  EXPECT_NE(store->cuesRevision(), loadedCues);  // a restored take brings new ones
  EXPECT_EQ(fileText(), original);
  EXPECT_THAT(keptIds(*store), ElementsAre("seg_01", "seg_02"));
  EXPECT_EQ(store->sidecar().segments.size(), 2u);
  // One undo empties a one-step history.
  EXPECT_FALSE(store->canUndo());
  store->redo();
  EXPECT_EQ(fileText(), split);
  EXPECT_EQ(store->redoDepth(), 0u);

  // A new edit after an undo ends the redo history.
  store->undo();
  // An edit after an undo drops the step that redo would have restored.
  store->deleteSegment("seg_02");
  EXPECT_FALSE(store->canRedo());
  EXPECT_THAT(keptIds(*store), ElementsAre("seg_01"));
}

// The cap drops the oldest step only when a new one is saved, so a failing edit on a full
// history loses nothing; 101 saved edits leave the last 100.
TEST_F(StoryboardStoreTest, HistoryKeepsAHundredSteps) {
  writeTake(takeOf({{0, 5000}, {5000, 10000}}));
  auto store = open();
  const std::string original = fileText();
  // With two kept segments, reordering 0 to gap 2 swaps them, and each swap is one undo step.
  for (int i = 0; i < 100; ++i) store->reorderKept(0, 2);
  EXPECT_EQ(store->undoDepth(), 100u);

  breakSaving();
  store->reorderKept(0, 2);
  // The failed edit neither adds a step nor drops the oldest one.
  EXPECT_EQ(store->undoDepth(), 100u);
  EXPECT_THAT(errorText(*store), testing::HasSubstr("Take.quorvane.json"));
  repairSaving();
  // All 100 steps are undone back to the original file.
  for (int i = 0; i < 100; ++i) store->undo();
  EXPECT_FALSE(store->canUndo());
  EXPECT_EQ(fileText(), original);
  for (int i = 0; i < 100; ++i) store->redo();

  // Saving a 101st step drops the oldest one, so the first swap can no longer be undone.
  store->reorderKept(0, 2);  // the 101st saved edit
  EXPECT_EQ(store->undoDepth(), 100u);
  while (store->canUndo()) store->undo();
  // The first edit can no longer be undone: the file holds its result.
  EXPECT_THAT(keptIds(*store), ElementsAre("seg_02", "seg_01"));
  EXPECT_NE(fileText(), original);
}

TEST_F(StoryboardStoreTest, AFailedSplitLeavesNoStepAndEndsTheRedoHistory) {
  writeTake(takeOf({{0, 5000}, {5000, 10000}}));
  auto store = open();
  // Deleting and then undoing leaves one step for redo.
  store->deleteSegment("seg_01");
  store->undo();
  ASSERT_EQ(store->redoDepth(), 1u);
  const std::string before = fileText();

  store->setPlayhead(5000);  // the first millisecond of seg_02
  store->splitHere();
  // A split point must lie strictly inside the segment; 5000 is seg_02's in point, so the split
  // fails with an ArgumentError message. The failure still clears the redo history.
  EXPECT_EQ(errorText(*store), "Invalid argument(s): split point 5000 outside (5000, 10000)");
  EXPECT_EQ(store->undoDepth(), 0u);
  EXPECT_EQ(store->redoDepth(), 0u);
  EXPECT_EQ(fileText(), before);

  // The next edit clears the error.
  store->setPlayhead(6000);
  store->splitHere();
  EXPECT_FALSE(store->error().has_value());
}

TEST_F(StoryboardStoreTest, AFailedSaveLeavesTheTakeAsItWas) {
  writeTake(takeOf({{0, 5000}, {5000, 10000}}));
  auto store = open();
  // The playhead at 7000 lies in seg_02, so seg_02 is selected.
  store->setPlayhead(7000);
  breakSaving();
  // With saving broken, the deletion is not kept: the kept list, the segment's state, the
  // selection and the history stay as before.
  store->deleteSegment("seg_02");
  EXPECT_THAT(errorText(*store), testing::HasSubstr("Take.quorvane.json"));
  EXPECT_THAT(keptIds(*store), ElementsAre("seg_01", "seg_02"));
  EXPECT_EQ(store->sidecar().segments[1].state, "kept");
  EXPECT_EQ(store->selectedId(), "seg_02");
  EXPECT_FALSE(store->canUndo());
  // Lifting is an edit too, so with saving still broken it gives nothing.
  EXPECT_EQ(store->liftSelected(), std::nullopt);
  EXPECT_TRUE(store->lastSaveFailed());

  // Undo and redo report their failed save and change nothing.
  repairSaving();
  store->deleteSegment("seg_01");
  // A successful save clears lastSaveFailed.
  EXPECT_FALSE(store->lastSaveFailed());
  breakSaving();
  // Unlike edits, which only set the error, undo throws the FileError, and it also records the
  // failed save.
  EXPECT_THROW(store->undo(), base::FileError);
  EXPECT_TRUE(store->lastSaveFailed());
  EXPECT_THAT(errorText(*store), testing::HasSubstr("Take.quorvane.json"));
  // The undo step is kept and no redo step is made, and the deletion of seg_01 remains.
  EXPECT_EQ(store->undoDepth(), 1u);
  EXPECT_EQ(store->redoDepth(), 0u);
  EXPECT_THAT(keptIds(*store), ElementsAre("seg_02"));
}

// With every segment deleted and an empty order, split, an empty snip and lift all do nothing; the
// playhead stays at 0 and locate finds no segment.
TEST_F(StoryboardStoreTest, EmptyCutsAndEmptyRangesChangeNothing) {
  auto take = takeOf({{0, 10000}});
  take.order = {};
  take.segments[0].state = "deleted";
  writeTake(take);
  auto store = open();
  store->splitHere();
  store->snipOutputRange(3000, 3000);
  store->liftSelected();
  EXPECT_FALSE(store->canUndo());
  EXPECT_EQ(store->playheadMs(), 0);
  EXPECT_EQ(store->locate(0), std::nullopt);
}

TEST_F(StoryboardStoreTest, SnipsOutputRanges) {
  writeTake(takeOf({{0, 10000}}));
  auto store = open();
  // A range of zero length is not a snip and adds no step.
  store->snipOutputRange(3000, 3000);
  EXPECT_FALSE(store->canUndo());

  // Snipping output 2000..5000 removes 3000 ms, leaves seg_01 for 0..2000 and seg_01b for
  // 5000..10000, and moves the playhead to the range start.
  store->snipOutputRange(2000, 5000);
  EXPECT_EQ(store->totalMs(), 7000);
  EXPECT_EQ(store->playheadMs(), 2000);
  EXPECT_THAT(keptIds(*store), ElementsAre("seg_01", "seg_01b"));
  EXPECT_EQ(store->undoDepth(), 1u);

  // A cue's source span is cut where it now plays.
  store->cutCueSpan(core::TranscriptCue{"seg_01", 6000, 6500, "um"});
  EXPECT_EQ(store->totalMs(), 6500);
  // Source 3000..3500 was already snipped, so nothing is cut and no step is added.
  store->cutCueSpan(core::TranscriptCue{"seg_01", 3000, 3500, "gone"});  // not in the cut
  EXPECT_EQ(store->undoDepth(), 2u);
  EXPECT_EQ(store->playheadMs(), 3000);
}

TEST_F(StoryboardStoreTest, MarksStayOrderedAndSnipBetweenThem) {
  writeTake(takeOf({{0, 10000}}));
  auto store = open();
  store->setPlayhead(4000);
  store->setMarkIn();
  store->setPlayhead(3000);
  // Setting the out mark before the in mark (3000 < 4000) clears the in mark.
  store->setMarkOut();
  EXPECT_EQ(store->markIn(), std::nullopt);
  EXPECT_EQ(store->markOut(), 3000);
  // With only one mark set there is no range to snip.
  store->snipMarkedRange();
  EXPECT_FALSE(store->canUndo());

  store->setPlayhead(1000);
  store->setMarkIn();
  store->snipMarkedRange();
  // Marks 1000..3000 remove 2000 ms; both marks are cleared and the playhead moves to the in mark.
  EXPECT_EQ(store->totalMs(), 8000);
  EXPECT_EQ(store->markIn(), std::nullopt);
  EXPECT_EQ(store->markOut(), std::nullopt);
  EXPECT_EQ(store->playheadMs(), 1000);
}

TEST_F(StoryboardStoreTest, ReordersByTheDropGap) {
  writeTake(takeOf({{0, 1000}, {1000, 2000}, {2000, 3000}, {3000, 4000}}));
  auto store = open();
  // The second number is a gap between items in the list before the move: moving seg_01 to gap 3
  // puts it between seg_03 and seg_04.
  store->reorderKept(0, 3);
  EXPECT_THAT(keptIds(*store), ElementsAre("seg_02", "seg_03", "seg_01", "seg_04"));
  // Moving the last item to gap 0 puts it first.
  store->reorderKept(3, 0);
  EXPECT_THAT(keptIds(*store), ElementsAre("seg_04", "seg_02", "seg_03", "seg_01"));

  // An index past the end sets a range error and adds no step, so the depth stays at 2.
  store->reorderKept(4, 0);
  EXPECT_EQ(errorText(*store),
            "RangeError (index): Index out of range: index should be less than 4: 4");
  EXPECT_EQ(store->undoDepth(), 2u);
}

TEST_F(StoryboardStoreTest, DeletingAndLiftingMoveTheSelection) {
  auto take = takeOf({{0, 1000}, {1000, 2000}, {2000, 3000}});
  take.segments[1].title = "Intro";
  writeTake(take);
  auto store = open();
  store->select("seg_02");
  // Selecting a segment moves the playhead to its start on the output, 1000.
  EXPECT_EQ(store->playheadMs(), 1000);
  // Lifting gives the segment's title, or its id when it has none, removes it, and selects the
  // segment before it, or the one after when none is before.
  EXPECT_EQ(store->liftSelected(), "Intro");
  EXPECT_EQ(store->selectedId(), "seg_01");
  EXPECT_EQ(store->liftSelected(), "seg_01");
  EXPECT_EQ(store->selectedId(), "seg_03");
  store->deleteSegment("seg_03");
  // Deleting the last kept segment leaves nothing selected, and lifting then gives nothing.
  EXPECT_EQ(store->selectedId(), std::nullopt);
  EXPECT_EQ(store->liftSelected(), std::nullopt);
  EXPECT_EQ(store->undoDepth(), 3u);
}

TEST_F(StoryboardStoreTest, AddsFromTheBinUnderAFreeReuseId) {
  auto take = takeOf({{0, 1000}, {1000, 2000}, {2000, 3000}});
  take.segments[0].id = "reuse_01";
  take.segments[1].id = "reuse_02";
  take.order = {"reuse_01", "reuse_02", "seg_03"};
  writeTake(take);
  auto store = open();
  store->addFromBin(core::BinSegment{"/elsewhere/Other.mp4", 90000, "Demo", "Other", 500, 4500},
                    99);
  // The new id is the next free reuse number after reuse_02, and position 99 puts the segment at
  // the end.
  EXPECT_THAT(keptIds(*store), ElementsAre("reuse_01", "reuse_02", "seg_03", "reuse_03"));
  const core::Segment& added = store->sidecar().segments.back();
  EXPECT_EQ(added.title, "Demo");
  // Only the media file name is stored, together with the media's duration.
  EXPECT_EQ(added.extra.dump(), R"({"sourceFile":"Other.mp4","sourceDurationMs":90000})");
  // The render sources resolve the added media against the take's folder, not the bin item's path.
  EXPECT_EQ(store->renderSources(),
            (core::RenderSources{std::nullopt, std::nullopt, std::nullopt,
                                 folder() + "/Other.mp4"}));

  store->addFromBin(core::BinSegment{"/elsewhere/Other.mp4", 90000, "Demo", "Other", 0, 100}, -5);
  // A negative position puts the segment first, under the next free id, reuse_04.
  EXPECT_EQ(keptIds(*store).front(), "reuse_04");
}

// One trim, from begin to end, is one undo step; each edge stays inside its media and at
// least 100 ms from the other edge.
TEST_F(StoryboardStoreTest, EdgeTrimsAreClampedAndUndoneInOneStep) {
  // seg_03 plays from Other.mp4, whose recorded duration of 40 ms is already shorter than its
  // 0..50 span.
  auto take = takeOf({{2000, 5000}, {58000, 59950}, {0, 50}}, 60000);
  take.segments[2].extra["sourceFile"] = "Other.mp4";
  take.segments[2].extra["sourceDurationMs"] = 40;
  writeTake(take);
  struct Case {
    std::string clip;
    Edge edge;
    std::vector<std::int64_t> deltas;
    std::int64_t in;
    std::int64_t out;
  };
  // Each case is one drag. -300 then -200 add up to -500, giving 1500. -9000 on the left stops at
  // 0. +9000 on the left stops 100 ms before the out point, at 4900. -9000 on the right stops 100
  // ms after the in point, at 2100. seg_02's right edge stops at the take's 60000 ms. seg_03
  // cannot get shorter, nor longer than its media, so it stays at 0..50.
  const std::vector<Case> cases{
      {"seg_01", Edge::left, {-300, -200}, 1500, 5000},  // deltas add up
      {"seg_01", Edge::left, {-9000}, 0, 5000},
      {"seg_01", Edge::left, {9000}, 4900, 5000},
      {"seg_01", Edge::right, {-9000}, 2000, 2100},
      {"seg_02", Edge::right, {9000}, 58000, 60000},  // the take's own media ends at 60 s
      {"seg_03", Edge::left, {20}, 0, 50},  // too short to trim: stays valid
      {"seg_03", Edge::right, {500}, 0, 50},  // past its own media's end already
  };
  for (const auto& c : cases) {
    // A fresh store is opened for each case; the undo at the end restores the file the next case
    // starts from.
    auto store = open();
    const std::string before = fileText();
    store->beginEdgeDrag(c.clip, c.edge);
    for (std::int64_t delta : c.deltas) store->updateEdgeDrag(delta);
    store->endEdgeDrag();
    const core::Segment* trimmed = nullptr;
    for (const auto& segment : store->sidecar().segments) {
      if (segment.id == c.clip) trimmed = &segment;
    }
    ASSERT_NE(trimmed, nullptr);
    EXPECT_EQ(trimmed->sourceInMs, c.in) << c.clip;
    EXPECT_EQ(trimmed->sourceOutMs, c.out) << c.clip;
    // Even a drag that changed nothing counts as one undo step.
    EXPECT_EQ(store->undoDepth(), 1u) << c.clip;
    store->undo();
    EXPECT_EQ(fileText(), before) << c.clip;
  }
}

TEST_F(StoryboardStoreTest, AFailedTrimIsTakenBack) {
  writeTake(takeOf({{0, 5000}}));
  auto store = open();
  store->beginEdgeDrag("seg_01", Edge::right);
  // A second beginEdgeDrag is ignored while a drag is active, so the update below moves the right
  // edge.
  store->beginEdgeDrag("seg_01", Edge::left);  // one trim at a time
  store->updateEdgeDrag(-1000);
  EXPECT_EQ(store->totalMs(), 4000);
  EXPECT_EQ(store->drag(), (core::EdgeDrag{"seg_01", Edge::right}));
  breakSaving();
  // When the final save fails, endEdgeDrag throws, restores the trimmed length, adds no step, ends
  // the drag and sets the error.
  EXPECT_THROW(store->endEdgeDrag(), base::FileError);
  EXPECT_EQ(store->totalMs(), 5000);
  EXPECT_FALSE(store->canUndo());
  EXPECT_EQ(store->drag(), std::nullopt);
  EXPECT_TRUE(store->error().has_value());
}

TEST_F(StoryboardStoreTest, TheStatusStaysForFourSecondsFromTheLatestText) {
  writeTake(takeOf({{0, 5000}}));
  auto store = open();
  using namespace std::chrono_literals;
  store->setStatus("Split.");
  // A condition that never holds makes this simply run the event loop for the whole 3 seconds.
  testing_support::processEventsUntil([] { return false; }, 3s);
  store->setStatus("Deleted.");
  // Four seconds after the first text, the second one is still shown.
  testing_support::processEventsUntil([] { return false; }, 1500ms);
  EXPECT_EQ(store->status(), "Deleted.");
  // The status clears within the next five seconds, four seconds after the latest text.
  EXPECT_TRUE(testing_support::processEventsUntil([&] { return !store->status(); }, 5s));
}

}  // namespace
