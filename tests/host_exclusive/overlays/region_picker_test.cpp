// The region picker on a real X server with a window manager, driven through xdotool.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include "host/desktop/shareable_content.h"
#include "host/overlays/region_picker.h"
#include "host/overlays/screen_repaints.h"
#include "tests/host_exclusive/desktop_input.h"

namespace host {
namespace {

using testing::drag;
using testing::waitUntilActive;
using testing::xdotool;

using Answer = std::optional<std::array<std::int64_t, 5>>;

// What a completion received; nothing until it ran.
struct Completion {
  int runs = 0;
  Answer answer;
};

std::function<void(std::optional<PickedRegion>)> recordInto(const std::shared_ptr<Completion>& into) {
  return [into](std::optional<PickedRegion> region) {
    ++into->runs;
    if (region) into->answer = std::array{region->displayId, region->x, region->y, region->w, region->h};
  };
}

class RegionPickerTest : public ::testing::Test {
 protected:
  // Starts a pick and waits until its sheet has the keyboard.
  std::shared_ptr<Completion> startPick() {
    auto completion = std::make_shared<Completion>();
    picker.pick(recordInto(completion));
    EXPECT_TRUE(testing_support::processEventsUntil([&] { return picker.sheet() != nullptr; }));
    if (picker.sheet() != nullptr) {
      EXPECT_TRUE(waitUntilActive(*picker.sheet()));
    }
    return completion;
  }

  void waitForAnswer(const Completion& completion) {
    EXPECT_TRUE(testing_support::processEventsUntil([&] { return completion.runs > 0; }));
    testing_support::drainEvents();
    EXPECT_EQ(completion.runs, 1);
    EXPECT_EQ(picker.sheet(), nullptr) << "the sheet is gone once the pick ends";
  }

  ScreenRegionPicker picker{std::make_shared<ScreenRepaints>()};
};

// A window of one colour, shown and active.
class PlainWindow : public QWidget {
 public:
  PlainWindow(const QColor& colour, const QRect& geometry) {
    setStyleSheet("background: " + colour.name());
    setAutoFillBackground(true);
    setGeometry(geometry);
    show();
    EXPECT_TRUE(waitUntilActive(*this));
    testing::settle();
  }
};

const QColor kRed(254, 23, 0);

TEST_F(RegionPickerTest, DragsAnswerTheRectangleFromTheDisplaysTopLeftWithItsListedId) {
  // The id "listSources" gives the display; the test screen is the only one.
  const std::int64_t displayId = queryShareableContent().displays.at(0).id;
  ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().topLeft(), QPoint(0, 0));
  struct Case {
    const char* name;
    QPoint from, to;
    Answer answer;
  };
  const Case cases[] = {
      {"down right", {100, 200}, {500, 500}, std::array<std::int64_t, 5>{displayId, 100, 200, 400, 300}},
      {"up left", {500, 500}, {100, 200}, std::array<std::int64_t, 5>{displayId, 100, 200, 400, 300}},
      {"39 wide", {100, 200}, {139, 500}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto completion = startPick();
    drag(c.from, c.to);
    waitForAnswer(*completion);
    EXPECT_EQ(completion->answer, c.answer);
  }
}

TEST_F(RegionPickerTest, TheSheetDimsTheScreenAndBrightensTheSelection) {
  const PlainWindow below(Qt::white, {0, 0, 800, 600});

  const auto completion = startPick();
  xdotool({"mousemove", "100", "100", "mousedown", "1", "mousemove", "250", "200", "mousemove",
           "400", "350"});
  testing::settle();
  const QImage screen = testing::screenshot();
  xdotool({"mouseup", "1"});
  // White under black at a quarter; inside, white at 0.15 over that; the edge nearly white.
  EXPECT_TRUE(testing::near(screen.pixelColor(600, 500), QColor(191, 191, 191)))
      << screen.pixelColor(600, 500).name().toStdString();
  EXPECT_TRUE(testing::near(screen.pixelColor(250, 200), QColor(201, 201, 201)))
      << screen.pixelColor(250, 200).name().toStdString();
  EXPECT_TRUE(testing::near(screen.pixelColor(100, 200), QColor(248, 248, 248)))
      << screen.pixelColor(100, 200).name().toStdString();
  waitForAnswer(*completion);
  ASSERT_TRUE(completion->answer);
  EXPECT_EQ((*completion->answer)[3], 300);
  EXPECT_EQ((*completion->answer)[4], 250);
}

// The source picker closes just before the pick: the sheet's still of the screen shows
// what it covered.
TEST_F(RegionPickerTest, TheSheetShowsTheScreenWithoutTheWindowClosedBefore) {
  const PlainWindow below(kRed, {0, 0, 800, 600});
  auto closed = std::make_unique<PlainWindow>(Qt::blue, QRect(200, 200, 300, 200));
  closed->close();
  const auto completion = startPick();
  testing::settle();
  const QColor seen = testing::screenshot().pixelColor(300, 300);
  EXPECT_TRUE(testing::near(seen, QColor(191, 17, 0))) << seen.name().toStdString();
  xdotool({"key", "Escape"});
  waitForAnswer(*completion);
}

// What the application does with the answer at once: a still of the region, which shows
// the region itself, not the sheet over it.
TEST_F(RegionPickerTest, TheAnswerComesOnceTheSheetIsGoneFromTheScreen) {
  const PlainWindow below(kRed, {0, 0, 800, 600});
  std::optional<QColor> seen;
  picker.pick([&](std::optional<PickedRegion>) {
    seen = testing::screenshot().pixelColor(300, 300);
  });
  ASSERT_TRUE(testing_support::processEventsUntil([&] { return picker.sheet() != nullptr; }));
  ASSERT_TRUE(waitUntilActive(*picker.sheet()));
  drag({100, 200}, {500, 500});
  ASSERT_TRUE(testing_support::processEventsUntil([&] { return seen.has_value(); }));
  EXPECT_TRUE(testing::near(*seen, kRed)) << seen->name().toStdString();
}

TEST_F(RegionPickerTest, EscapeAnswersNothing) {
  const auto completion = startPick();
  xdotool({"key", "Escape"});
  waitForAnswer(*completion);
  EXPECT_EQ(completion->answer, std::nullopt);
}

TEST_F(RegionPickerTest, ASecondPickDuringAPickIsAnsweredAtOnceAndTheFirstGoesOn) {
  const auto first = startPick();
  auto second = std::make_shared<Completion>();
  picker.pick(recordInto(second));
  EXPECT_EQ(second->runs, 1);
  EXPECT_EQ(second->answer, std::nullopt);
  EXPECT_EQ(first->runs, 0);

  drag({300, 300}, {360, 380});
  waitForAnswer(*first);
  ASSERT_TRUE(first->answer);
  EXPECT_EQ((std::array{(*first->answer)[1], (*first->answer)[2], (*first->answer)[3],
                        (*first->answer)[4]}),
            (std::array<std::int64_t, 4>{300, 300, 60, 80}));
}

}  // namespace
}  // namespace host
