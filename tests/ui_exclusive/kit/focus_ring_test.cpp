#include <QApplication>
#include <QListView>
#include <QStringListModel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "ui/kit/appearance.h"
#include "ui/kit/focus_ring.h"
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

  static QRect around(const QRect& box) { return box.adjusted(-3, -3, 3, 3); }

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

}  // namespace
}  // namespace ui
