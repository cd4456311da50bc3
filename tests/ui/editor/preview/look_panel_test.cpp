/*
 * Tests the look panel, which edits how the preview is framed. nextInCycle is checked alone as the
 * stepping rule behind each cycling row. The fixture finds controls by accessible name and reads
 * which ground swatches are marked. The tests click those controls and check three things: the
 * store's look settings change without an undo step, the panel and the preview's auto-zoom hint
 * follow after the event loop runs, and a failed save is logged without locking the panel.
 */
#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "engine/platform_views.h"
#include "support/children_of.h"
#include "support/log_capture.h"
#include "tests/core/editor/storyboard_store_fixture.h"
#include "ui/editor/preview/cycle_row.h"
#include "ui/editor/preview/ground_swatch.h"
#include "ui/editor/preview/look_panel.h"
#include "ui/editor/preview/look_toggle.h"
#include "ui/editor/preview/preview_and_transport.h"
#include "ui/kit/paragraph.h"
#include "ui/l10n/app_localizations.h"

namespace {

using testing_support::StoreTest;
using testing_support::takeOf;
using ui::editor::detail::CycleRow;
using ui::editor::detail::GroundSwatch;
using ui::editor::detail::LookPanel;
using ui::editor::detail::LookSwitch;
using ui::editor::detail::nextInCycle;

// A value found in the cycle steps to the entry after it, and the last entry wraps to 0. A value
// not in the cycle (10 for padding, -6 for corners) restarts at 0.
TEST(LookCycleTest, APressMovesToTheNextEntryAndWraps) {
  struct Case {
    std::int64_t value;
    std::span<const std::int64_t> cycle;
    std::int64_t next;
  };
  using ui::editor::detail::kCornerCycle;
  using ui::editor::detail::kPaddingCycle;
  const Case cases[] = {
      {0, kPaddingCycle, 16}, {32, kPaddingCycle, 64}, {64, kPaddingCycle, 0},
      {10, kPaddingCycle, 0}, {12, kCornerCycle, 20},  {20, kCornerCycle, 0},
      {-6, kCornerCycle, 0},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(nextInCycle(each.value, each.cycle), each.next) << each.value;
  }
}

class LookPanelTest : public StoreTest {
 protected:
  // Returns the first child of the given type whose accessible name matches. If there is none it
  // records a non-fatal failure naming the control and returns null.
  template <typename Widget>
  static Widget* named(QWidget& parent, const QString& name) {
    for (Widget* widget : testing_support::childrenOf<Widget>(parent)) {
      if (widget->accessibleName() == name) return widget;
    }
    ADD_FAILURE() << "no control named " << name.toStdString();
    return nullptr;
  }

  // One flag per GroundSwatch in child order, true where the swatch shows as selected.
  static std::vector<bool> marked(LookPanel& panel) {
    std::vector<bool> swatches;
    for (GroundSwatch* swatch : testing_support::childrenOf<GroundSwatch>(panel)) {
      swatches.push_back(swatch->selected());
    }
    return swatches;
  }
};

TEST_F(LookPanelTest, ChangesAreStoredWithoutAnUndoStepAndShownAtOnce) {
  writeTake(takeOf({{0, 10000}}));
  auto store = open();
  engine::PlatformViewRegistry views;
  // A preview on the same store is built beside the panel so the auto-zoom hint it shows can be
  // checked.
  LookPanel panel(store, nullptr);
  ui::editor::detail::PreviewAndTransport preview(store, views, nullptr);
  const ui::AppLocalizations& texts = ui::l10n();
  // With no stored look, ground 0 is in effect and only the first of the four swatches is marked.
  EXPECT_EQ(marked(panel), (std::vector<bool>{true, false, false, false}));

  // Ground 2 is chosen by its numbered swatch. One padding click gives 64, the entry after 32 in
  // the padding cycle.
  QTest::mouseClick(named<GroundSwatch>(panel, texts.benchGround() + " 2"), Qt::LeftButton);
  QTest::mouseClick(named<CycleRow>(panel, texts.benchPadding()), Qt::LeftButton);
  QTest::mouseClick(named<LookSwitch>(panel, texts.benchAutoZoom()), Qt::LeftButton);
  EXPECT_EQ(store->look(), (core::LookSettings{.ground = 2, .paddingPx = 64, .autoZoom = true}));
  // Look changes are saved straight to the store and leave the undo stack at depth 0.
  EXPECT_EQ(store->undoDepth(), 0u);

  // The panel redraws its swatch, row and switch from the store only once queued events are
  // processed.
  QCoreApplication::processEvents();
  EXPECT_EQ(marked(panel), (std::vector<bool>{false, false, true, false}));
  EXPECT_EQ(named<CycleRow>(panel, texts.benchPadding())->value(), "64px");
  EXPECT_TRUE(named<LookSwitch>(panel, texts.benchAutoZoom())->value());
  // True only if the preview holds a paragraph with the hint text and that paragraph is not
  // hidden.
  const auto hint = [&] {
    for (auto* paragraph : testing_support::childrenOf<ui::Paragraph>(preview)) {
      if (paragraph->text() == texts.benchAutoZoomHint()) return !paragraph->isHidden();
    }
    return false;
  };
  EXPECT_TRUE(hint());
  QTest::mouseClick(named<LookSwitch>(panel, texts.benchAutoZoom()), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_FALSE(hint());
}

TEST_F(LookPanelTest, AStoredGroundOutsideTheSwatchesMarksNone) {
  // Both values lie outside the four swatches, one above and one below, and are written into the
  // sidecar before the store is opened.
  for (std::int64_t ground : {5, -1}) {
    core::Sidecar take = takeOf({{0, 10000}});
    take.extra["look"] = {{"ground", ground}};
    writeTake(take);
    LookPanel panel(open(), nullptr);
    EXPECT_EQ(marked(panel), (std::vector<bool>{false, false, false, false})) << ground;
  }
}

TEST_F(LookPanelTest, AFailedSaveIsLoggedAndThePanelStaysUsable) {
  writeTake(takeOf({{0, 10000}}));
  auto store = open();
  LookPanel panel(store, nullptr);
  auto* corner = named<CycleRow>(panel, ui::l10n().benchCorner());
  // breakSaving makes the store's saves fail until repairSaving is called.
  breakSaving();
  {
    testing_support::LogCapture log;
    QTest::mouseClick(corner, Qt::LeftButton);
    // The failure is reported in the log under the "look corner" key instead of being thrown to
    // the click handler.
    EXPECT_TRUE(log.contains("look corner"));
  }
  repairSaving();
  // The control taken before the failure still responds, and this click is stored once saving
  // works again.
  QTest::mouseClick(corner, Qt::LeftButton);
  EXPECT_EQ(store->look().cornerRadiusPx, 0);
}

}  // namespace
