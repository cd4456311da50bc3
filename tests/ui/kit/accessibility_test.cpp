/*
 * Tests the keyboard and screen-reader behaviour of the kit's controls under the light theme that
 * SetUp installs. ReturnPressesButtons makes Return and keypad Enter press the focused button
 * once, but not with Ctrl held, on auto-repeat, or when disabled. ToggleRow's switch and
 * SegmentedChoice's segments are exposed as checkbox and radio-button interfaces. Their actions
 * ask the owner's callback, and the shown value changes only when the owner sets it.
 * SegmentedChoice also moves its focused segment with the arrow, Home and End keys, and chooses
 * with Space, Return or Enter.
 */
#include <vector>

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "ui/kit/appearance.h"
#include "ui/kit/return_presses_buttons.h"
#include "ui/kit/segmented_choice.h"
#include "ui/kit/themed_button.h"
#include "ui/kit/themed_icon_button.h"
#include "ui/kit/toggle_row.h"
#include "ui/kit/toggle_switch.h"

namespace ui {
namespace {


class KitAccessibilityTest : public testing::Test {
 protected:
  // Installs the same theme before each test, so every control is built with known colours.
  void SetUp() override { installTheme(brevantaTheme(Brightness::light)); }
};

TEST_F(KitAccessibilityTest, ReturnAndEnterPressTheFocusedButtonOnce) {
  // Kept alive for the whole test, because the cases below rely on the Return handling it
  // provides.
  ReturnPressesButtons returnPresses;
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* focused = new ThemedButton(ButtonVariant::filled, "Library");
  auto* other = new ThemedIconButton(MaterialIcon::moreHoriz);
  layout->addWidget(focused);
  layout->addWidget(other);
  int presses = 0;
  int otherPresses = 0;
  QObject::connect(focused, &QAbstractButton::clicked, [&] { ++presses; });
  QObject::connect(other, &QAbstractButton::clicked, [&] { ++otherPresses; });
  focused->setFocus();
  // Checked first, because each case below sends its key straight to focused and expects the
  // focused-button path.
  ASSERT_EQ(window.focusWidget(), focused);

  struct Case {
    const char* what;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool autoRepeat;
    int presses;
  };
  for (const Case& key : {Case{"Return", Qt::Key_Return, {}, false, 1},
                          Case{"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, false, 1},
                          Case{"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier, false, 0},
                          Case{"Return held down", Qt::Key_Return, {}, true, 0}}) {
    // Reset for each case, so each expected count covers one key event alone.
    presses = 0;
    // Built by hand so that the held-down case can set the auto-repeat flag and the other cases
    // can set their modifiers.
    QKeyEvent press(QEvent::KeyPress, key.key, key.modifiers, QString(), key.autoRepeat);
    QApplication::sendEvent(focused, &press);
    EXPECT_EQ(presses, key.presses) << key.what;
  }
  // A button a key reaches without having the focus stays as it is.
  QTest::keyClick(other, Qt::Key_Return);
  EXPECT_EQ(otherPresses, 0);
  // After it is disabled, Return on the button presses nothing.
  focused->setEnabled(false);
  presses = 0;
  QTest::keyClick(focused, Qt::Key_Return);
  EXPECT_EQ(presses, 0);
}

TEST_F(KitAccessibilityTest, ASwitchIsACheckBoxNamedByItsRowThatTellsItsValue) {
  std::vector<bool> asked;
  ToggleRow row("Microphone", std::nullopt, false, [&](bool value) { asked.push_back(value); });
  // Queries the switch itself, not the row; its accessible name comes from the row's label.
  QAccessibleInterface* toggle = QAccessible::queryAccessibleInterface(&row.toggle());
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(toggle->role(), QAccessible::CheckBox);
  EXPECT_EQ(toggle->text(QAccessible::Name), "Microphone");
  EXPECT_TRUE(toggle->state().checkable);
  EXPECT_FALSE(toggle->state().checked);

  // A screen reader's toggle asks the owner, like a click; the value is the owner's to set.
  toggle->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_EQ(asked, std::vector<bool>{true});
  // Still unchecked: the callback only recorded the request and never set the value.
  EXPECT_FALSE(toggle->state().checked);

  row.setValue(true);
  EXPECT_TRUE(toggle->state().checked);

  // A null callback disables the switch, so the toggle action below has no effect.
  row.setOnChanged(nullptr);
  toggle->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_EQ(asked.size(), 1u) << "a disabled switch asks nothing";
}

TEST_F(KitAccessibilityTest, SegmentsAreRadioButtonsWithTheirLabelsAndChoice) {
  std::vector<int> asked;
  SegmentedChoice choice({"30", "60"}, 0, [&](int index) { asked.push_back(index); });
  choice.setAccessibleName("Frame rate");
  // Sized and shown so that each segment has an on-screen rect for the hit test below.
  choice.resize(choice.sizeHint());
  choice.show();
  QAccessibleInterface* row = QAccessible::queryAccessibleInterface(&choice);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->text(QAccessible::Name), "Frame rate");
  ASSERT_EQ(row->childCount(), 2);
  for (int i = 0; i < 2; ++i) {
    QAccessibleInterface* segment = row->child(i);
    SCOPED_TRACE(i);
    EXPECT_EQ(segment->role(), QAccessible::RadioButton);
    EXPECT_EQ(segment->text(QAccessible::Name), choice.labels()[i]);
    EXPECT_TRUE(segment->state().checkable);
    EXPECT_EQ(segment->state().checked, i == 0);
    // Maps each segment's global rect centre back into the widget, so segmentAt must agree with
    // the accessible geometry.
    EXPECT_EQ(choice.segmentAt(choice.mapFromGlobal(segment->rect().center())), i);
  }

  // Pressed by a screen reader, a segment asks the owner, and only for another choice.
  row->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  row->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  // Pressing segment 0, which is already selected, asks nothing, so only 1 is recorded.
  EXPECT_EQ(asked, std::vector<int>{1});

  // Checked state follows only the owner's setSelected call.
  choice.setSelected(1);
  EXPECT_FALSE(row->child(0)->state().checked);
  EXPECT_TRUE(row->child(1)->state().checked);
}

TEST_F(KitAccessibilityTest, ArrowKeysMoveBetweenSegmentsAndSpaceOrReturnChooses) {
  std::vector<int> asked;
  SegmentedChoice choice({"1080p", "4K", "8K"}, 0, [&](int index) { asked.push_back(index); });
  // TabFocus must be part of the policy for the keyboard to reach the control at all.
  EXPECT_NE(choice.focusPolicy() & Qt::TabFocus, 0);
  QTest::keyClick(&choice, Qt::Key_Right);
  EXPECT_EQ(choice.focusedSegment(), 1);
  // Space chooses the focused segment 1, and End then moves the focus to segment 2.
  QTest::keyClick(&choice, Qt::Key_Space);
  QTest::keyClick(&choice, Qt::Key_End);
  // Right on the last segment stays there; the focus does not wrap.
  QTest::keyClick(&choice, Qt::Key_Right);
  EXPECT_EQ(choice.focusedSegment(), 2) << "the last segment is the end";
  // Return chooses segment 2; Home then Left leaves the focus on segment 0, which never wraps
  // either.
  QTest::keyClick(&choice, Qt::Key_Return);
  QTest::keyClick(&choice, Qt::Key_Home);
  QTest::keyClick(&choice, Qt::Key_Left);
  EXPECT_EQ(choice.focusedSegment(), 0);
  // Segment 0 is still the selected one, since no callback changed the selection, so Enter on it
  // asks nothing.
  QTest::keyClick(&choice, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(asked, (std::vector<int>{1, 2})) << "the selected segment is not asked for again";
}

}  // namespace
}  // namespace ui
