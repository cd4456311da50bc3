#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "core/startup.h"
#include "engine/platform_views.h"
#include "tests/core/fake_host.h"
#include "tests/ui/app/navigation_fixture.h"
#include "tests/core/recorder/recorder_store_fixture.h"
#include "tests/support/run_task.h"
#include "tests/support/temporary_home.h"
#include "tests/ui/library/take_folder.h"
#include "ui/app/navigation.h"
#include "ui/app/navigator.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/themed_icon_button.h"
#include "ui/library/card_grid.h"
#include "ui/library/library_card.h"
#include "ui/library/library_screen.h"

namespace {

using engine::Value;
using testing_support::FakeHost;

class NavigationLibraryTest : public testing_support::NavigationFixture {
 protected:
  NavigationLibraryTest() {
    std::filesystem::create_directories(home.recordingsFolder());
    stack.setAttribute(Qt::WA_DontShowOnScreen);
    stack.resize(980, 700);
    stack.show();
  }

  // Answers the window's resize and gives its width.
  std::int64_t nextResizeWidth() {
    while (auto call = capture.nextCall()) {
      // The cards' frames are not what this test is about.
      if (call->method == "thumbnail") {
        call->result.error("thumb_failed", "no frame");
        continue;
      }
      EXPECT_EQ(call->method, "setWindow");
      const auto width = call->arguments.asMap()->find("w")->asInt().value_or(0);
      call->result.success(Value(true));
      return width;
    }
    return 0;
  }

  ui::LibraryScreen& library() const {
    auto* screen = dynamic_cast<ui::LibraryScreen*>(navigator.top());
    if (screen == nullptr) throw std::logic_error("the library is not on top");
    return *screen;
  }
  ui::library::detail::LibraryCard& firstCard() const {
    testing_support::drainEvents();
    const auto cards = library().grid().builtCards();
    if (cards.empty()) throw std::logic_error("no card");
    return *cards.front();
  }
};

TEST_F(NavigationLibraryTest, TheLibraryListsTheRecordingsAtItsSizeAndGoesBackToThePalettes) {
  testing_support::writeLibraryTake(home.recordingsFolder(), {.name = "Take", .title = "Demo"});
  navigation.openLibrary();
  EXPECT_EQ(nextResizeWidth(), 980);
  EXPECT_EQ(firstCard().entry()->title, "Demo");

  QTest::mouseClick(&library().appBar().backButton(), Qt::LeftButton);
  EXPECT_EQ(navigator.depth(), 1);
  EXPECT_EQ(nextResizeWidth(), 420);
}

TEST_F(NavigationLibraryTest, BackFromTheEditorTheLibraryIsReadAgain) {
  const std::string sidecar = testing_support::writeLibraryTake(
      home.recordingsFolder(), {.name = "Take", .title = "Before"});
  navigation.openLibrary();
  nextResizeWidth();
  QTest::mouseClick(&firstCard(), Qt::LeftButton, {}, QPoint(20, 20));
  ASSERT_TRUE(testing_support::processEventsUntil([&] { return navigator.depth() == 3; }));
  EXPECT_EQ(nextResizeWidth(), 1100);

  testing_support::writeLibraryTake(home.recordingsFolder(), {.name = "Take", .title = "After"});
  navigator.pop();
  EXPECT_EQ(nextResizeWidth(), 980);
  EXPECT_TRUE(testing_support::processEventsUntil([&] {
    library().flush();
    return firstCard().entry()->title == "After";
  }));
}

// Parts that a stop kept for lack of room are joined when the library opens, where there
// is room by then, and their take is listed.
TEST_F(NavigationLibraryTest, OpeningTheLibraryJoinsKeptPartsAndListsTheirTake) {
  const std::string media = home.recordingsFolder() + "/Kept.mp4";
  std::ofstream(media) << "media";
  capture.replyAlways("recoverParts",
                      Value(engine::ValueList{Value(engine::ValueMap{{"path", media},
                                                                     {"durationMs", 5000},
                                                                     {"width", 1280},
                                                                     {"height", 720},
                                                                     {"partDurationsMs", engine::ValueList{2000, 3000}}})}));
  navigation.openLibrary();
  nextResizeWidth();
  ASSERT_TRUE(testing_support::processEventsUntil([&] { return !library().grid().builtCards().empty(); }));
  EXPECT_EQ(firstCard().entry()->mediaPath, media);
}

TEST_F(NavigationLibraryTest, ATakeThatCannotBeReadStaysInTheLibrary) {
  const std::string sidecar =
      testing_support::writeLibraryTake(home.recordingsFolder(), {.name = "Take"});
  navigation.openLibrary();
  nextResizeWidth();
  ui::library::detail::LibraryCard& card = firstCard();
  std::filesystem::remove(sidecar);
  QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_EQ(navigator.depth(), 2);
  testing_support::drainEvents();
  EXPECT_EQ(std::count(capture.log().begin(), capture.log().end(), "setWindow"), 1);
}

}  // namespace
