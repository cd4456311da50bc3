#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include <QStackedWidget>
#include <QTest>
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "base/files.h"
#include "core/startup.h"
#include "engine/platform_views.h"
#include "tests/core/editor/storyboard_store_fixture.h"
#include "tests/core/fake_host.h"
#include "tests/ui/app/navigation_fixture.h"
#include "tests/core/recorder/recorder_store_fixture.h"
#include "tests/support/run_task.h"
#include "tests/support/temporary_home.h"
#include "ui/app/navigation.h"
#include "ui/app/navigator.h"
#include "ui/app/snack_bar.h"
#include "ui/editor/storyboard_screen.h"
#include "ui/kit/themed_icon_button.h"
#include "ui/l10n/app_localizations.h"

namespace {

using engine::Value;
using testing_support::FakeHost;
using ui::Surface;

class NavigationStoryboardTest : public testing_support::NavigationFixture {
 protected:
  NavigationStoryboardTest() {
    // The editor's reel asks for its clips' pictures; these tests do without them.
    capture.replyAlways("thumbnail", Value(engine::ByteBuffer{}));
  }

  std::string writeTake() const {
    const std::string path = home.path() + "/Take.quorvane.json";
    core::SidecarEditor::write(path, testing_support::takeOf({{0, 4000}, {4000, 9000}}));
    return path;
  }

  // Answers the window's resize and gives its width.
  std::int64_t nextResizeWidth() {
    auto call = capture.expectCall("setWindow");
    if (!call) return 0;
    const auto width = call->arguments.asMap()->find("w")->asInt().value_or(0);
    call->result.success(Value(true));
    return width;
  }

  ui::ThemedIconButton& backButton() const {
    for (auto* child : navigator.top()->findChildren<QWidget*>()) {
      auto* button = dynamic_cast<ui::ThemedIconButton*>(child);
      if (button != nullptr && button->glyph() != ui::MaterialIcon::moreHoriz) return *button;
    }
    throw std::logic_error("no back button");
  }
};

TEST_F(NavigationStoryboardTest, OpensTheTakeAtTheEditorsSizeAndLeavesBackToTheCallersSize) {
  int returns = 0;
  testing_support::runTask(navigation.openStoryboard(writeTake(), Surface::palette, [&] { ++returns; }));
  ASSERT_EQ(navigator.depth(), 2);
  auto* screen = dynamic_cast<ui::StoryboardScreen*>(navigator.top());
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(nextResizeWidth(), 1100);
  EXPECT_EQ(backButton().accessibleName(), ui::l10n().appTitle());

  QTest::mouseClick(&backButton(), Qt::LeftButton);
  EXPECT_EQ(navigator.depth(), 1);
  EXPECT_EQ(returns, 1);
  EXPECT_EQ(nextResizeWidth(), 420);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(testing_support::processEventsUntil([&] {
    return std::count(player.log().begin(), player.log().end(), "stop") == 1;
  })) << "the closed editor stops the player";
}

TEST_F(NavigationStoryboardTest, FromTheLibraryTheBackButtonSaysSo) {
  testing_support::runTask(navigation.openStoryboard(writeTake(), Surface::library));
  EXPECT_EQ(backButton().toolTip(), ui::l10n().libraryTitle());
  navigator.pop();
  nextResizeWidth();
  EXPECT_EQ(nextResizeWidth(), 980);
}

// The page it was asked from says why; nothing opens and the window keeps its size.
TEST_F(NavigationStoryboardTest, ATakeThatCannotBeReadOpensNothingAndSaysWhy) {
  const std::string broken = home.path() + "/Broken.quorvane.json";
  base::writeFileAtomically(broken, "{\"generator\": ");
  const std::pair<std::string, QString> cases[] = {
      {home.path() + "/Missing.quorvane.json", "No such file or directory"},
      {broken, "FormatException"},
  };
  for (const auto& [take, reason] : cases) {
    SCOPED_TRACE(take);
    ui::SnackBar::of(navigator.top())->showMessage(QString());
    EXPECT_NO_THROW(testing_support::runTask(navigation.openStoryboard(take, Surface::palette)));
    EXPECT_EQ(navigator.depth(), 1);
    const QString shown = ui::SnackBar::of(navigator.top())->text();
    EXPECT_TRUE(shown.startsWith(ui::l10n().takeNotOpened(QString()))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(reason)) << shown.toStdString();
  }
  testing_support::drainEvents();
  EXPECT_EQ(std::count(capture.log().begin(), capture.log().end(), "setWindow"), 0);
}

// The take is read off the main thread: the window goes on answering meanwhile, and a
// second click on Cut while the take is read does not open a second editor.
TEST_F(NavigationStoryboardTest, WhileTheTakeIsReadTheLoopGoesOnAndASecondOpeningIsIgnored) {
  const std::string take = writeTake();
  int depthWhileRead = 0;
  QMetaObject::invokeMethod(
      qApp, [&] { depthWhileRead = navigator.depth(); }, Qt::QueuedConnection);
  auto first = navigation.openStoryboard(take, Surface::palette);
  auto second = navigation.openStoryboard(take, Surface::palette);
  testing_support::runTask(std::move(first));
  testing_support::runTask(std::move(second));
  EXPECT_EQ(depthWhileRead, 1) << "the loop stood still until the editor was open";
  EXPECT_EQ(navigator.depth(), 2);
}

}  // namespace
