#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "ui/app/navigator.h"

namespace {

class NavigatorTest : public testing::Test {
 protected:
  NavigatorTest() { navigator.setHome(new QWidget); }

  // A page with a field, where a person's keys and clicks land.
  static QWidget* page() {
    auto* widget = new QWidget;
    auto* field = new QLineEdit(widget);
    field->setObjectName("field");
    return widget;
  }
  void push(const std::string& name) {
    QWidget* widget = page();
    navigator.push(widget, [this, name] { returned.push_back(name); });
  }
  QWidget* field() const { return navigator.top()->findChild<QWidget*>("field"); }

  QStackedWidget stack;
  ui::Navigator navigator{stack};
  std::vector<std::string> returned;
};

TEST_F(NavigatorTest, PopsThePagesOverTheHomeInTurnAndRunsEachContinuation) {
  push("library");
  push("editor");
  EXPECT_EQ(navigator.depth(), 3);
  QPointer<QWidget> editor = navigator.top();

  navigator.pop();
  EXPECT_EQ(returned, std::vector<std::string>{"editor"});
  EXPECT_EQ(stack.currentWidget(), navigator.top());
  EXPECT_FALSE(editor.isNull());  // deleted once the event loop turns, not inside pop()
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(editor.isNull());

  navigator.pop();
  navigator.pop();  // the home page stays
  EXPECT_EQ(returned, (std::vector<std::string>{"editor", "library"}));
  EXPECT_EQ(navigator.depth(), 1);
}

TEST_F(NavigatorTest, AltLeftAndTheMouseBackButtonLeaveAPushedPage) {
  push("settings");
  QTest::keyClick(field(), Qt::Key_Left);  // a plain arrow stays in the field
  QTest::keyClick(field(), Qt::Key_Left, Qt::ShiftModifier | Qt::AltModifier);
  EXPECT_EQ(navigator.depth(), 2);
  QTest::keyClick(field(), Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(returned, std::vector<std::string>{"settings"});

  push("library");
  QTest::mouseClick(field(), Qt::BackButton);
  EXPECT_EQ(returned, (std::vector<std::string>{"settings", "library"}));

  QWidget* home = navigator.top();
  QTest::keyClick(home, Qt::Key_Left, Qt::AltModifier);  // nothing to leave
  EXPECT_EQ(navigator.depth(), 1);
}

}  // namespace
