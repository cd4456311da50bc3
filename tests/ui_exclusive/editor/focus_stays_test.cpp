#include <memory>

#include <QApplication>
#include <QPointer>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/ui/editor/editor_screen_fixture.h"
#include "ui/editor/hand_off_pill.h"
#include "ui/editor/rail/right_rail.h"
#include "ui/editor/rail/suggestion_block.h"
#include "ui/editor/rail/suggestions.h"
#include "ui/editor/underline_action.h"
#include "ui/handoff/handoff_card.h"
#include "ui/handoff/handoff_sheet.h"
#include "ui/kit/return_presses_buttons.h"

namespace {

using ui::editor::detail::RightRail;
using ui::editor::detail::Suggestions;
using ui::editor::detail::UnderlineAction;

// The editor wide enough for the rail inline, on a take with a filler and a long silence,
// the rail on its suggestions: a keyboard user applies them from there with Return (Space
// is the screen's play key).
class FocusStaysTest : public testing_support::EditorScreenTest {
 protected:
  void SetUp() override {
    EditorScreenTest::SetUp();
    core::Sidecar take = testing_support::takeOf({{0, 30000}});
    take.cues = {{.segId = "seg_01", .startMs = 0, .endMs = 400, .text = "Um..."},
                 {.segId = "seg_01", .startMs = 1000, .endMs = 2000, .text = "So we begin."},
                 {.segId = "seg_01", .startMs = 4345, .endMs = 5000, .text = "Then more."}};
    writeTake(take);
    screen = openScreen();
    screen->resize(1300, 740);
    screen->show();
    screen->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    rail = testing_support::childOf<RightRail>(*screen);
    auto* tabs = rail->findChild<QTabBar*>();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    QApplication::processEvents();
  }

  ui::ReturnPressesButtons returnPresses;
  std::unique_ptr<ui::StoryboardScreen> screen;
  RightRail* rail{};
};

// Each action tightens both kinds, so both go inert at once; the focus goes back to what
// comes before them in the rail instead of on to the next control, out of the rail.
TEST_F(FocusStaysTest, ApplyingASuggestionKeepsTheFocusInTheRail) {
  const Suggestions& suggestions = rail->suggestions();
  for (UnderlineAction* action :
       {&suggestions.fillers().action(), &suggestions.silences().action()}) {
    SCOPED_TRACE(action->accessibleName().toStdString());
    ASSERT_TRUE(action->isEnabled());
    action->setFocus(Qt::TabFocusReason);
    QTest::keyClick(action, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_TRUE(store->fillerCues().empty());
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(rail->isAncestorOf(focused)) << focused->metaObject()->className();
    store->undo();
    QApplication::processEvents();
  }
}

// The sheet is opened from the pill and closed while its export runs, which disables the
// pill: the focus comes back to a control of the header, not to the screen as a whole.
TEST_F(FocusStaysTest, ClosingTheHandOffSheetDuringAnExportGivesTheFocusBackNearItsOpener) {
  auto* pill = testing_support::childOf<ui::editor::detail::HandOffPill>(*screen);
  pill->setFocus(Qt::TabFocusReason);
  QTest::keyClick(pill, Qt::Key_Return);
  QApplication::processEvents();
  auto* sheet = dynamic_cast<ui::handoff::detail::HandoffSheet*>(QApplication::activeModalWidget());
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
  sheet->plainFileCard().click();
  ASSERT_TRUE(testing_support::processEventsUntil([&] { return !pill->isEnabled(); }));
  // The sheet still takes its keys while the pill that opened it is disabled.
  const QPointer<QWidget> open = sheet;
  QTest::keyClick(sheet, Qt::Key_Escape);
  ASSERT_TRUE(testing_support::processEventsUntil([&] { return !open || !open->isVisible(); }));
  ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
  ASSERT_TRUE(testing_support::processEventsUntil([] { return QApplication::focusWidget(); }));

  QWidget* focused = QApplication::focusWidget();
  ASSERT_NE(focused, nullptr);
  EXPECT_NE(focused, screen.get());
  EXPECT_TRUE(focused->focusPolicy() & Qt::TabFocus) << focused->metaObject()->className();
  EXPECT_TRUE(pill->parentWidget()->parentWidget()->isAncestorOf(focused))
      << "the focus left the header for " << focused->accessibleName().toStdString();
}

}  // namespace
