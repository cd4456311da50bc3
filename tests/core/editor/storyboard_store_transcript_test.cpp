/*
 * Tests how the storyboard store transcribes a take through the host and turns the transcript into
 * edit suggestions. For transcription, the store first asks the host for speech permission and
 * then sends a "transcribe" call with the take's media path. It groups the returned words into
 * cues, gives each cue a segment id, and stores the cues in the sidecar in memory and on disk.
 * Failures keep the old cues and show the error text. Progress reports for the take are held only
 * while a transcription runs. For suggestions, the store finds filler cues and long silences
 * between cues, and tighten cuts them all in one undo step.
 */
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/editor/storyboard_store.h"
#include "core/model/sidecar_editor.h"
#include "support/run_task.h"
#include "tests/core/editor/storyboard_store_fixture.h"

namespace {

using core::RenderSpan;
using core::SilenceSpan;
using core::StoryboardStore;
using core::TranscriptCue;
using engine::Value;
using engine::ValueList;
using engine::ValueMap;
using testing::ElementsAre;
using testing::IsEmpty;
using testing_support::runTask;
using testing_support::takeOf;

// A recognised word as the host sends it.
Value word(std::int64_t startMs, std::int64_t endMs, const char* text) {
  // Builds the map of one recognised word, with both times wrapped as integer values, in the form
  // the host's "transcribe" reply carries.
  return ValueMap{
      {"startMs", Value::integer(startMs)}, {"endMs", Value::integer(endMs)}, {"text", text}};
}

// A cue of the source timeline; the segment does not matter for the suggestions.
TranscriptCue cue(std::int64_t startMs, std::int64_t endMs, std::string text = "words") {
  return TranscriptCue{"seg_01", startMs, endMs, std::move(text)};
}

class StoryboardTranscriptTest : public testing_support::StoreTest {
 protected:
  // A take whose first segment is deleted and whose last, played first, comes from another
  // take; the host's earlier transcript holds one cue.
  void SetUp() override {
    StoreTest::SetUp();
    // takeOf gives the segments seg_01, seg_02 and seg_03 in this order, with these source ranges
    // in milliseconds.
    core::Sidecar take = takeOf({{0, 5000}, {5000, 10000}, {1000, 2000}});
    // A deleted segment stays in the segment list, so a later cue can still be given its id even
    // though the cut no longer plays it.
    take.segments[0].state = core::kStateDeleted;
    // seg_03 plays before seg_02, so the cut's order differs from the list's order, which the
    // first test relies on.
    take.order = {"seg_03", "seg_02"};
    // seg_03 comes from another media file, yet its range 1000–2000 still overlaps seg_01's range
    // in the list.
    take.segments[2].extra[core::kSourceFileKey] = "Other.mp4";
    // The earlier cue is the baseline: failures must keep it, and undo must bring it back.
    take.cues = {cue(0, 500, "Old words")};
    writeTake(take);
  }

  // Answers the permission request with `granted`.
  void answerPermission(bool granted) {
    // When expectCall finds no call it records a failure and returns nothing, so the `if` skips
    // answering instead of dereferencing an empty optional.
    if (auto call = captureHost.expectCall("requestSpeechPermission")) {
      call->result.success(Value(granted));
    }
  }

  // Reads the sidecar file again, so the check sees what was saved rather than the store's copy in
  // memory.
  std::vector<TranscriptCue> cuesOnDisk() const {
    return core::SidecarEditor::read(sidecarPath()).cues;
  }
};

TEST_F(StoryboardTranscriptTest, GivesEachCueTheFirstSegmentThatHoldsItsStart) {
  auto store = open();
  store->setPlayhead(2500);
  // Splitting seg_02 adds seg_02b after it in the cut, which gives a segment that plays last but
  // is not last in the segment list.
  store->splitHere();
  ASSERT_THAT(keptIds(*store), ElementsAre("seg_03", "seg_02", "seg_02b"));

  auto task = store->transcribe();
  // The store counts as busy as soon as the task is made, before the host has answered anything.
  EXPECT_TRUE(store->transcribing());
  answerPermission(true);
  if (auto call = captureHost.expectCall("transcribe")) {
    // Only the take's own media path goes to the host, even though seg_03 comes from Other.mp4.
    EXPECT_EQ(call->arguments, Value(ValueMap{{"path", folder() + "/Take.mp4"}}));
    // "Second" and "one." become a single cue from 6000 to 6900 with the texts joined by a space,
    // while "Hello." and "Late." each stand alone.
    call->result.success(ValueList{word(1500, 1800, "Hello."), word(6000, 6400, "Second"),
                                   word(6500, 6900, "one."), word(12000, 12500, "Late.")});
  }
  runTask(std::move(task));

  // 1500 lies in the deleted seg_01, which the list holds before the other take's seg_03;
  // 12000 lies after every segment and goes to the last one in the list, seg_03, not to the
  // split's tail seg_02b that the cut plays last.
  const std::vector<TranscriptCue> expected = {{"seg_01", 1500, 1800, "Hello."},
                                               {"seg_02", 6000, 6900, "Second one."},
                                               {"seg_03", 12000, 12500, "Late."}};
  // The same cues must be both in memory and on disk.
  EXPECT_EQ(store->sidecar().cues, expected);
  EXPECT_EQ(cuesOnDisk(), expected);
  EXPECT_FALSE(store->transcribing());
  EXPECT_EQ(store->error(), std::nullopt);
  // Not an edit of its own: the split is still the one step, and undoing it rolls the
  // transcript back with it.
  EXPECT_EQ(store->undoDepth(), 1u);
  store->undo();
  // Undoing the split also restores the old cue in the file, so the transcript was saved as part
  // of that step.
  EXPECT_THAT(cuesOnDisk(), ElementsAre(cue(0, 500, "Old words")));
}

// With no segments at all, the cue still gets the id seg_01.
TEST_F(StoryboardTranscriptTest, ATakeWithoutSegmentsGivesItsCuesTheFirstId) {
  core::Sidecar take = takeOf({});
  writeTake(take);
  auto store = open();
  auto task = store->transcribe();
  answerPermission(true);
  if (auto call = captureHost.expectCall("transcribe")) {
    call->result.success(ValueList{word(100, 400, "Hi.")});
  }
  runTask(std::move(task));
  EXPECT_THAT(cuesOnDisk(), ElementsAre(TranscriptCue{"seg_01", 100, 400, "Hi."}));
}

// Each case fails at a different point: permission refused, the permission call failing, or
// recognition failing.
TEST_F(StoryboardTranscriptTest, FailuresLeaveTheTranscriptAndShowTheirText) {
  enum class Failing { permissionRefused, permissionCall, recognition };
  struct Case {
    Failing failing;
    std::string text;
  };
  // The expected texts are the error's string form: an exception message when the user refuses,
  // and otherwise the host's code and message with null details.
  const Case cases[] = {
      {Failing::permissionRefused, "Exception: Speech recognition permission not granted."},
      {Failing::permissionCall, "PlatformException(speech, Not available., null, null)"},
      {Failing::recognition, "PlatformException(transcribe_failed, No speech., null, null)"},
  };
  // The file is read once; every case must leave its bytes unchanged.
  const std::string before = fileText();
  for (const Case& c : cases) {
    auto store = open();
    int notified = 0;
    store->addListener([&] { ++notified; });
    auto task = store->transcribe();
    switch (c.failing) {
      case Failing::permissionRefused:
        answerPermission(false);
        break;
      case Failing::permissionCall:
        if (auto call = captureHost.expectCall("requestSpeechPermission")) {
          // The permission request itself fails, so no grant or refusal ever arrives.
          call->result.error("speech", "Not available.");
        }
        break;
      case Failing::recognition:
        answerPermission(true);
        if (auto call = captureHost.expectCall("transcribe")) {
          call->result.error("transcribe_failed", "No speech.");
        }
        break;
    }
    runTask(std::move(task));
    EXPECT_EQ(store->error(), core::UserMessage(c.text));
    EXPECT_FALSE(store->transcribing());
    EXPECT_EQ(notified, 2) << c.text;  // busy, then done
    EXPECT_THAT(store->sidecar().cues, ElementsAre(cue(0, 500, "Old words")));
    EXPECT_EQ(fileText(), before);
  }
  // A refused permission asks for no recognition.
  EXPECT_EQ(std::count(captureHost.log().begin(), captureHost.log().end(), "transcribe"), 1);
}

TEST_F(StoryboardTranscriptTest, HoldsHowFarTheHostHasComeWithItsTakeUntilTheEnd) {
  const std::string take = folder() + "/Take.mp4";
  // The host's reports while it listens, and the percent the store holds after each.
  const struct {
    std::string path;
    Value percent;
    std::optional<int> held;
  } reports[] = {
      {take, 12, 12},
      {folder() + "/Other.mp4", 50, 12},  // another take's transcription
      {take, "60", 12},                   // not a number
      {take, 61, 61},
  };
  // Sends the host's progress call to the application side and waits for its answer, so the store
  // has handled each report before the next check.
  const auto report = [&](const std::string& path, Value percent) {
    captureHost.callApplication("transcriptionProgress",
                                ValueMap{{"path", path}, {"percent", std::move(percent)}});
  };
  // The held percent must be cleared after both a success and a failure.
  for (const bool succeeds : {true, false}) {
    auto store = open();
    auto task = store->transcribe();
    EXPECT_EQ(store->transcriptionPercent(), std::nullopt) << "nothing said yet";
    answerPermission(true);
    // ASSERT, because the reports below need a transcription that is still waiting on the host.
    auto call = captureHost.expectCall("transcribe");
    ASSERT_TRUE(call);
    for (const auto& r : reports) {
      report(r.path, r.percent);
      EXPECT_EQ(store->transcriptionPercent(), r.held) << toDebugString(r.percent);
    }
    if (succeeds) {
      call->result.success(ValueList{word(100, 400, "Hi.")});
    } else {
      call->result.error("transcribe_failed", "No speech.");
    }
    runTask(std::move(task));
    EXPECT_FALSE(store->transcribing());
    EXPECT_EQ(store->transcriptionPercent(), std::nullopt) << "succeeds " << succeeds;
    // A report that comes late belongs to no transcription.
    report(take, 90);
    EXPECT_EQ(store->transcriptionPercent(), std::nullopt);
  }
}

// Saves the take with the given cues as its transcript, then opens a store that reads that file.
class StoryboardSuggestionsTest : public testing_support::StoreTest {
 protected:
  std::shared_ptr<StoryboardStore> openWith(core::Sidecar take, std::vector<TranscriptCue> cues) {
    take.cues = std::move(cues);
    writeTake(take);
    return open();
  }
};

// Only the first segment, 0–10000, is in the cut.
TEST_F(StoryboardSuggestionsTest, FillersAreWholeCuesOfFillerWordsInTheCut) {
  core::Sidecar take = takeOf({{0, 10000}, {10000, 20000}});
  take.segments[1].state = core::kStateDeleted;
  take.order = {"seg_01"};
  // A filler cue here is a whole cue whose text is a filler word or phrase, ignoring case,
  // surrounding spaces and trailing punctuation. "Um, so" and "basically, yes" add other words,
  // and "umm", "um …" and "kind  of" (with two spaces) are not matched. "so" at 12000 lies in the
  // deleted segment, outside the cut.
  const std::vector<TranscriptCue> cues = {
      cue(100, 200, "Um..."),    cue(200, 300, "Um, so"),    cue(300, 400, "You know!"),
      cue(400, 500, "um …"),     cue(500, 600, "  LIKE  "),  cue(600, 700, "Right?!"),
      cue(700, 800, "Okay so."), cue(800, 900, "I mean…"),   cue(900, 1000, "umm"),
      cue(12000, 12100, "so"),   cue(1000, 1100, "Hmm.!?…"), cue(1100, 1200, "basically, yes"),
      cue(1200, 1300, "Erm"),    cue(1300, 1400, "kind  of")};
  auto store = openWith(take, cues);
  std::vector<std::string> texts;
  for (const TranscriptCue& filler : store->fillerCues()) texts.push_back(filler.text);
  // The results keep the cues' order.
  EXPECT_THAT(texts, ElementsAre("Um...", "You know!", "  LIKE  ", "Right?!", "Okay so.", "I mean…",
                                 "Hmm.!?…", "Erm"));
}

TEST_F(StoryboardSuggestionsTest, SilencesAreLongGapsBetweenNeighbouringCues) {
  struct Case {
    const char* name;
    std::vector<TranscriptCue> cues;
    std::vector<SilenceSpan> silences;
  };
  // A gap must be at least 1500 ms: 1000→2500 counts and 1000→2499 does not. Cues are sorted by
  // start first. The "overlapping" case measures from the previous cue's end (1200), not from the
  // furthest end (5000). A gap ending at 12000, beyond the cut's end at 10000, is dropped.
  const Case cases[] = {
      {"gap of 1500", {cue(0, 1000), cue(2500, 3000)}, {{1000, 2500}}},
      {"gap of 1499", {cue(0, 1000), cue(2499, 3000)}, {}},
      {"out of order", {cue(2500, 3000), cue(0, 1000)}, {{1000, 2500}}},
      {"overlapping", {cue(0, 5000), cue(1000, 1200), cue(6700, 7000)}, {{1200, 6700}}},
      {"gap past the cut", {cue(0, 1000), cue(9000, 9500), cue(12000, 12500)}, {{1000, 9000}}},
      {"no cues", {}, {}},
  };
  for (const Case& c : cases) {
    auto store = openWith(takeOf({{0, 10000}}), c.cues);
    EXPECT_EQ(store->silenceSpans(), c.silences) << c.name;
  }
}

TEST_F(StoryboardSuggestionsTest, SilencesNeedBothEndsInTheCutInOrder) {
  // The gap starts in a deleted part.
  core::Sidecar gapped = takeOf({{0, 800}, {800, 1200}, {1200, 10000}});
  gapped.segments[1].state = core::kStateDeleted;
  gapped.order = {"seg_01", "seg_03"};
  EXPECT_THAT(openWith(gapped, {cue(0, 1000), cue(2500, 3000)})->silenceSpans(), IsEmpty());
  // The gap's end plays before its start.
  core::Sidecar swapped = takeOf({{0, 2000}, {2000, 10000}});
  // The gap starts at 1000 in seg_01 and ends at 2500 in seg_02, but seg_02 now plays first.
  swapped.order = {"seg_02", "seg_01"};
  EXPECT_THAT(openWith(swapped, {cue(0, 1000), cue(2500, 3000)})->silenceSpans(), IsEmpty());
}

TEST_F(StoryboardSuggestionsTest, TightenCutsEverySuggestionInOneUndoStep) {
  // There are four suggestions: the silences 1000–2500 and 4000–6000, and the fillers "um" and
  // "You know!". Removing them leaves 0–1000, 3000–4000 and 7000–20000, because the silence and
  // the filler next to it join into one cut.
  auto store = openWith(takeOf({{0, 20000}}),
                        {cue(0, 1000, "Intro"), cue(2500, 3000, "um"), cue(3000, 4000, "Main part"),
                         cue(6000, 7000, "You know!"), cue(7000, 8000, "The end")});
  const std::string before = fileText();
  EXPECT_EQ(store->tightenCount(), 4);

  store->tighten();
  EXPECT_THAT(store->renderPlan(),
              ElementsAre(RenderSpan{0, 1000}, RenderSpan{3000, 4000}, RenderSpan{7000, 20000}));
  EXPECT_EQ(store->error(), std::nullopt);
  EXPECT_EQ(store->undoDepth(), 1u);
  EXPECT_EQ(store->tightenCount(), 0);

  store->undo();
  EXPECT_THAT(store->renderPlan(), ElementsAre(RenderSpan{0, 20000}));
  EXPECT_FALSE(store->canUndo());
  // Undo restores the file byte for byte.
  EXPECT_EQ(fileText(), before);
}

TEST_F(StoryboardSuggestionsTest, TightenWithNothingFoundLeavesNoStep) {
  // A 500 ms gap and no fillers give nothing to cut, so tighten creates no undo step and writes
  // nothing.
  auto store = openWith(takeOf({{0, 20000}}), {cue(0, 1000, "Hello"), cue(1500, 2000, "there")});
  const std::string before = fileText();
  EXPECT_EQ(store->tightenCount(), 0);
  store->tighten();
  EXPECT_FALSE(store->canUndo());
  EXPECT_EQ(fileText(), before);
}

}  // namespace
