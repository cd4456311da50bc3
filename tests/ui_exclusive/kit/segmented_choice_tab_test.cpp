/*
 * Builds a row of button, two-segment choice and button, and presses Tab and Backtab through it,
 * checking both the focused widget and the choice's focused segment. The accessible interface of
 * the choice has one child per segment, whose focused state must follow the segment that holds the
 * focus.
 */
#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QTest>
#include <gtest/gtest.h>

#include "ui/kit/appearance.h"
#include "ui/kit/segmented_choice.h"
#include "ui/kit/themed_button.h"

namespace ui {
namespace {

// Tab moves through the segments as through a row of buttons, in and out of the row both
// ways, and the segment with the focus says so to a screen reader.
TEST(SegmentedChoiceTabTest, EachSegmentIsAStopOfTheTabChain) {
  // The theme is installed before any themed widget is made.
  installTheme(brevantaTheme(Brightness::light));
  QWidget window;
  auto* layout = new QHBoxLayout(&window);
  auto* before = new ThemedButton(ButtonVariant::text, "Before");
  auto* choice = new SegmentedChoice({"30", "60"}, 0, [](int) {});
  auto* after = new ThemedButton(ButtonVariant::text, "After");
  for (QWidget* widget : {static_cast<QWidget*>(before), static_cast<QWidget*>(choice),
                          static_cast<QWidget*>(after)}) {
    layout->addWidget(widget);
  }
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // Focus given by the program, so the first Tab starts from this button.
  before->setFocus(Qt::OtherFocusReason);
  // Children 0 and 1 of this interface are the two segments.
  QAccessibleInterface* row = QAccessible::queryAccessibleInterface(choice);

  const auto press = [&](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };

  press(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), choice);
  EXPECT_EQ(choice->focusedSegment(), 0);
  EXPECT_TRUE(row->child(0)->state().focused);
  // The second Tab stays in the choice and moves to segment 1, leaving segment 0 unfocused.
  press(Qt::Key_Tab);
  EXPECT_EQ(choice->focusedSegment(), 1);
  EXPECT_TRUE(row->child(1)->state().focused);
  EXPECT_FALSE(row->child(0)->state().focused);
  // Past the last segment Tab leaves the row.
  press(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), after);

  // Backtab enters the choice at its last segment, 1, not at the first.
  press(Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), choice);
  EXPECT_EQ(choice->focusedSegment(), 1);
  press(Qt::Key_Backtab);
  EXPECT_EQ(choice->focusedSegment(), 0);
  press(Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), before);
  // Once the focus has left the choice, no segment reports focus.
  EXPECT_FALSE(row->child(0)->state().focused);
}

}  // namespace
}  // namespace ui
