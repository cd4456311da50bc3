/*
 * Tests the right rail, which has a transcript tab and a suggestions tab. transcriptLineState is
 * checked alone for its near, cut and selected flags. The fixture plays the part of the screen:
 * the rail only reports a cue click or tab click through its callbacks, and the fixture hands the
 * choice back. Tests click transcript lines to check selection and seeking, switch to suggestions
 * to check the counts and the one-step tighten action, and confirm that tabs switch only when told
 * to.
 */
#include <QCoreApplication>
#include <QListView>
#include <QTabBar>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/core/editor/storyboard_store_fixture.h"
#include "ui/editor/rail/right_rail.h"
#include "ui/editor/rail/suggestion_block.h"
#include "ui/editor/rail/suggestions.h"
#include "ui/editor/rail/transcript.h"
#include "ui/editor/rail/transcript_line.h"
#include "ui/editor/underline_action.h"
#include "ui/l10n/app_localizations.h"

namespace {

using testing_support::StoreTest;
using testing_support::takeOf;
using ui::editor::CueSelection;
using ui::editor::detail::RightRail;
using ui::editor::detail::TranscriptLineState;
using ui::editor::detail::transcriptLineState;

// A line is near when its output time is within 6000 ms of the playhead on either side, inclusive.
// A line with no output time is cut and never near. Selection is set independently of both.
TEST(TranscriptLineTest, NearWithinSixSecondsEitherSideCutNeverTintedSelectionWins) {
  struct Case {
    const char* name;
    std::optional<std::int64_t> outputMs;
    std::int64_t playheadMs;
    bool selected;
    TranscriptLineState state;
  };
  const Case cases[] = {
      {"6000 ms after", 16000, 10000, false, {.near = true}},
      {"6001 ms after", 16001, 10000, false, {}},
      {"6000 ms before", 4000, 10000, false, {.near = true}},
      {"6001 ms before", 3999, 10000, false, {}},
      {"cut out", std::nullopt, 10000, false, {.cut = true}},
      {"cut out and selected", std::nullopt, 10000, true, {.cut = true, .selected = true}},
      {"near and selected", 10000, 10000, true, {.near = true, .selected = true}},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(transcriptLineState(each.outputMs, each.playheadMs, each.selected), each.state)
        << each.name;
  }
}

class RightRailTest : public StoreTest {
 protected:
  // A rail on a take of two kept segments with the middle of the source cut out: cues at
  // 0, 4000 (cut out) and 8000 ms of the source.
  void SetUp() override {
    StoreTest::SetUp();
    // The cut drops source 3000 to 6000 ms, so the cue at 4000 has no output time.
    core::Sidecar take = takeOf({{0, 3000}, {6000, 12000}});
    take.cues = {{.segId = "seg_01", .startMs = 0, .endMs = 900, .text = "Hello there."},
                 {.segId = "seg_01", .startMs = 4000, .endMs = 4900, .text = "Gone now."},
                 {.segId = "seg_02", .startMs = 8000, .endMs = 8900, .text = "Still here."}};
    writeTake(take);
    store = open();
    rail = std::make_unique<RightRail>(store, nullptr);
    rail->resize(272, 600);
    rail->show();
    // The screen's side: it keeps what the rail asks for and hands it back.
    rail->setOnSelectCue([this](std::optional<CueSelection> cue) {
      selected = cue;
      rail->setSelectedCue(cue);
    });
    rail->setOnTab([this](bool suggestions) { rail->setShowSuggestions(suggestions); });
  }

  ui::editor::detail::Transcript& transcript() { return rail->transcript(); }

  void clickLine(int row) {
    QListView& list = transcript().list();
    const QModelIndex index = list.model()->index(row, 0);
    // The list lays its lines out after it is shown.
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return list.visualRect(index).isValid(); }));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(index).center());
  }

  // The states of all three cue lines, in transcript order.
  std::vector<TranscriptLineState> states() {
    std::vector<TranscriptLineState> lines;
    for (int row = 0; row < 3; ++row) lines.push_back(transcript().lineState(row));
    return lines;
  }

  std::shared_ptr<core::StoryboardStore> store;
  std::unique_ptr<RightRail> rail;
  std::optional<CueSelection> selected;
};

TEST_F(RightRailTest, AClickSelectsByIdentityAndSeeksUnlessTheLineIsCutOut) {
  clickLine(2);
  EXPECT_THAT(selected, testing::Optional(testing::Field(&CueSelection::index, 2u)));
  EXPECT_EQ(store->playheadMs(), 5000);  // 8000 of the source plays at 3000 + 2000
  QCoreApplication::processEvents();
  // At playhead 5000 the first line (output 0) and the third (output 5000) are both within 6000
  // ms, so both are near.
  EXPECT_EQ(states(), (std::vector<TranscriptLineState>{
                          {.near = true}, {.cut = true}, {.near = true, .selected = true}}));

  // Clicking the selected line deselects it and still seeks there.
  store->scrubTo(0);
  clickLine(2);
  EXPECT_EQ(selected, std::nullopt);
  EXPECT_EQ(store->playheadMs(), 5000);

  // A cut-out line is only selected.
  clickLine(1);
  EXPECT_THAT(selected, testing::Optional(testing::Field(&CueSelection::index, 1u)));
  EXPECT_EQ(store->playheadMs(), 5000);
  EXPECT_TRUE(transcript().lineState(1).selected);

  // After an edit and its undo the store shows other cue objects: nothing is selected,
  // though the screen still holds the cue.
  store->splitHere();
  store->undo();
  QCoreApplication::processEvents();
  EXPECT_FALSE(transcript().lineState(1).selected);
  EXPECT_TRUE(selected.has_value());
}

// With no fillers or silences, both blocks report zero and their actions cannot be clicked.
TEST_F(RightRailTest, SuggestionsCountAndTotalAndTightenAllAtOnce) {
  const ui::AppLocalizations& texts = ui::l10n();
  rail->findChild<QTabBar*>()->setCurrentIndex(1);
  QCoreApplication::processEvents();
  const auto& suggestions = rail->suggestions();
  EXPECT_EQ(suggestions.fillers().heading(), texts.benchFillerHeading(0));
  EXPECT_EQ(suggestions.silences().line(), texts.benchSilenceSub("0.0"));
  EXPECT_TRUE(suggestions.fillers().action().inert());
  EXPECT_TRUE(suggestions.silences().action().inert());

  // A filler, and a gap of 2345 ms between two cues of one segment.
  core::Sidecar take = takeOf({{0, 30000}});
  take.cues = {{.segId = "seg_01", .startMs = 0, .endMs = 400, .text = "Um..."},
               {.segId = "seg_01", .startMs = 1000, .endMs = 2000, .text = "So we begin."},
               {.segId = "seg_01", .startMs = 4345, .endMs = 5000, .text = "Then more."}};
  writeTake(take);
  // A fresh store and rail replace the fixture's, and the suggestions are shown directly rather
  // than through the tab.
  store = open();
  rail = std::make_unique<RightRail>(store, nullptr);
  rail->setShowSuggestions(true);
  QCoreApplication::processEvents();
  const auto& found = rail->suggestions();
  EXPECT_EQ(found.fillers().heading(), texts.benchFillerHeading(1));
  EXPECT_EQ(found.silences().heading(), texts.benchSilenceHeading(1));
  EXPECT_EQ(found.silences().line(), texts.benchSilenceSub("2.3"));
  // One click removes both fillers and silences as a single undo step.
  found.silences().action().click();
  EXPECT_EQ(store->undoDepth(), 1u);
  EXPECT_TRUE(store->fillerCues().empty());
  EXPECT_TRUE(store->silenceSpans().empty());
  QCoreApplication::processEvents();
  // The filler block follows the store after the refresh, even though its own action was not
  // clicked.
  EXPECT_TRUE(found.fillers().action().inert());
}

TEST_F(RightRailTest, TheTabsAreTheScreensToSwitch) {
  std::vector<bool> asked;
  // This replaces the fixture's handler, so a tab click is only recorded and is never handed back.
  rail->setOnTab([&](bool suggestions) { asked.push_back(suggestions); });
  auto* tabs = rail->findChild<QTabBar*>();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  EXPECT_EQ(asked, std::vector<bool>{true});
  // The screen did not switch: the transcript stays.
  EXPECT_EQ(tabs->currentIndex(), 0);
  rail->setShowSuggestions(true);
  EXPECT_EQ(tabs->currentIndex(), 1);
  EXPECT_EQ(tabs->tabText(1), ui::l10n().benchSuggestionsTab());
}

}  // namespace
