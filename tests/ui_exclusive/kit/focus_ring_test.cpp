#include <QApplication>
#include <QListView>
#include <QStringListModel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "ui/kit/appearance.h"
#include "ui/kit/focus_ring.h"
#include "ui/kit/segmented_choice.h"
#include "ui/kit/themed_button.h"

namespace ui {
namespace {

// Two painted buttons and a list in an active window, with the ring installed.
class FocusRingTest : public testing::Test {
 protected:
  void SetUp() override {
    installTheme(brevantaTheme(Brightness::light));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(20);
    first = new ThemedButton(ButtonVariant::text, "First");
    second = new ThemedButton(ButtonVariant::filled, "Second");
    list = new QListView;
    list->setModel(new QStringListModel({"one", "two", "three"}, list));
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addWidget(list);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    first->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
  }

  void press(Qt::Key key) {
    QTest::keyClick(QApplication::focusWidget(), key);
    QApplication::processEvents();
  }

  static QRect around(const QRect& box) { return box.adjusted(-4, -4, 4, 4); }

  // The colour on the ring's top edge, half way along.
  QColor ringColour() {
    const QRect at = ring.ring();
    return window.grab().toImage().pixelColor(at.center().x(), at.top() + 1);
  }

  QWidget window;
  FocusRing ring;
  ThemedButton* first{};
  ThemedButton* second{};
  QListView* list{};
};

TEST_F(FocusRingTest, TabShowsARingInThePrimaryColourThatAClickTakesAway) {
  EXPECT_TRUE(ring.ring().isEmpty()) << "focus given by the program shows no ring";
  press(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), second);
  EXPECT_EQ(ring.ring(), around(second->geometry()));
  EXPECT_EQ(ringColour(), currentTheme().scheme.primary);

  press(Qt::Key_Backtab);
  EXPECT_EQ(ring.ring(), around(first->geometry()));

  QTest::mouseClick(second, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_TRUE(ring.ring().isEmpty());
}

TEST_F(FocusRingTest, InAListTheRingGoesRoundTheCurrentRowAndFollowsIt) {
  press(Qt::Key_Tab);
  press(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), list);
  const auto rowBox = [&](int row) {
    const QRect box = list->visualRect(list->model()->index(row, 0));
    return QRect(list->viewport()->mapTo(&window, box.topLeft()), box.size());
  };
  const QRect listBox = list->geometry();
  EXPECT_EQ(ring.ring(), around(rowBox(0)).intersected(listBox));
  press(Qt::Key_Down);
  EXPECT_EQ(ring.ring(), around(rowBox(1)).intersected(listBox));
}

// Controls filled with the ring's own colour: a filled button in a holder of its exact size
// (the holder must not hide the ring) and the selected segment of a choice (a part of a
// control). Going up from the focused part's top edge, the ring must show as something
// else than the control's fill, and then in its colour over the window's surface.
TEST(FocusRingApartTest, TheRingStandsApartFromAControlOfItsOwnColour) {
  installTheme(brevantaTheme(Brightness::light));
  QWidget window;
  FocusRing ring;
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(20, 20, 20, 20);
  layout->setSpacing(20);
  auto* start = new ThemedButton(ButtonVariant::text, "Start");
  auto* holder = new QWidget;
  auto* holderLayout = new QVBoxLayout(holder);
  holderLayout->setContentsMargins(0, 0, 0, 0);
  auto* filled = new ThemedButton(ButtonVariant::filled, "Hand off");
  holderLayout->addWidget(filled);
  auto* choice = new SegmentedChoice({"1080p", "4K"}, 0, [](int) {});
  layout->addWidget(start);
  layout->addWidget(holder, 0, Qt::AlignLeft);
  layout->addWidget(choice, 0, Qt::AlignLeft);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  start->setFocus(Qt::OtherFocusReason);
  const QColor fill = currentTheme().scheme.primary;

  struct Case {
    const char* name;
    QWidget* control;
    QRect part;  // in the control's coordinates
  };
  for (const Case& c : {Case{"filled button", filled, filled->rect()},
                        Case{"selected segment", choice, choice->itemRect(0)}}) {
    SCOPED_TRACE(c.name);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), c.control);
    const QRect part(c.control->mapTo(&window, c.part.topLeft()), c.part.size());
    const QImage picture = window.grab().toImage();
    const int x = part.center().x();
    const QColor surface = picture.pixelColor(x, 2);
    ASSERT_EQ(picture.pixelColor(x, part.top() + 2), fill);
    EXPECT_NE(picture.pixelColor(x, part.top() - 1), fill) << "the ring touches the control";
    bool ringSeen = false;
    for (int y = part.top() - 1; y >= ring.ring().top(); --y) {
      ringSeen = ringSeen || picture.pixelColor(x, y) == fill;
    }
    EXPECT_TRUE(ringSeen) << "no ring above the control";
    EXPECT_NE(fill, surface);
  }
}

// A widget that Tab does not reach (a screen that takes clicks to keep its keys) is no
// control: focus that falls back on it when its window comes back shows no ring.
TEST(FocusRingApartTest, NoRingAroundAWidgetThatTabDoesNotReach) {
  installTheme(brevantaTheme(Brightness::light));
  QWidget window;
  FocusRing ring;
  auto* layout = new QVBoxLayout(&window);
  auto* screen = new QWidget;
  screen->setFocusPolicy(Qt::ClickFocus);
  auto* buttons = new QVBoxLayout(screen);
  buttons->addWidget(new ThemedButton(ButtonVariant::text, "First"));
  auto* button = new ThemedButton(ButtonVariant::text, "Second");
  buttons->addWidget(button);
  layout->addWidget(screen);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  const auto settle = [] {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  };
  button->setFocus(Qt::TabFocusReason);
  settle();
  ASSERT_FALSE(ring.ring().isEmpty());
  screen->setFocus(Qt::ActiveWindowFocusReason);
  settle();
  EXPECT_TRUE(ring.ring().isEmpty());
}

}  // namespace
}  // namespace ui
