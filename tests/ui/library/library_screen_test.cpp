/*
 * Drives the library screen over a temporary recordings folder and a fake capture host. Tests
 * write takes to disk and let the store scan them. They then check the card grid, the search,
 * theming, accessible names, the open and leave callbacks, and the lazy loading of thumbnails. The
 * fixture builds the screen off-screen and waits for the scan before any check. Thumbnail requests
 * stay pending in the fake host until a test answers them. Tests can therefore answer late or out
 * of order, which is how card reuse is exercised.
 */
#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/channels/capture_channel.h"
#include "tests/core/fake_host.h"
#include "tests/support/png_bytes.h"
#include "tests/support/run_task.h"
#include "tests/support/unnamed_controls.h"
#include "tests/ui/library/take_folder.h"
#include "tests/ui/kit/theme_leftovers.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/appearance.h"
#include "ui/kit/state_layer.h"
#include "ui/kit/themed_button.h"
#include "ui/kit/themed_icon_button.h"
#include "ui/l10n/app_localizations.h"
#include "ui/library/card_grid.h"
#include "ui/library/library_card.h"
#include "ui/library/library_screen.h"

namespace {

using namespace std::chrono_literals;
using engine::Value;
using testing_support::FakeHost;
using testing_support::LibraryTake;
using ui::library::detail::LibraryCard;

// Builds a 32 by 18 PNG of one colour, used as a thumbnail answer.
engine::ByteBuffer pngOf(const QColor& colour) {
  return testing_support::solidPng(QSize(32, 18), colour);
}

// The fixture owns the folder, the messenger pair, the fake host, the capture channel, the store,
// and the screen under test. It also records what the screen's open and leave actions received.
class LibraryScreenTest : public testing::Test {
 protected:
  std::string folder() const { return dir.path().toStdString(); }

  // Take i is written i+1 minutes old. The store's newest-first order therefore lists Take 0
  // first, then Take 1, and so on.
  void addTakes(int count) {
    for (int i = 0; i < count; ++i) {
      // Newest first: take 0 is the youngest.
      testing_support::writeLibraryTake(
          folder(), {.name = "Take " + std::to_string(i), .age = std::chrono::minutes(i + 1)});
    }
  }

  // The screen at `size`, laid out as it would be on screen.
  ui::LibraryScreen& open(QSize size = {980, 700}) {
    // Each call replaces any earlier screen. The open action appends the opened entry's title and
    // the leave action counts calls, so tests can check both without real navigation.
    screen = std::make_unique<ui::LibraryScreen>(
        store, capture,
        ui::LibraryActions{.open = [this](const core::LibraryEntry& entry) {
                             opened.push_back(entry.title);
                           },
                           .leave = [this] { ++leaves; }});
    // WA_DontShowOnScreen lets show() lay out the widget and mark it visible without putting a
    // window on the display.
    screen->setAttribute(Qt::WA_DontShowOnScreen);
    screen->resize(size);
    screen->show();
    // The scan runs asynchronously, so the test waits for it. Draining events afterwards lets the
    // grid build its cards before any check.
    EXPECT_TRUE(testing_support::processEventsUntil([&] { return store->scanned(); }));
    testing_support::drainEvents();
    return *screen;
  }

  // builtCards lists only the cards the grid has created, not one per take. The lazy-loading tests
  // rely on that.
  std::vector<LibraryCard*> cards() const { return screen->grid().builtCards(); }
  std::vector<std::string> cardTitles() const {
    std::vector<std::string> titles;
    for (const LibraryCard* card : cards()) titles.push_back(card->entry()->title);
    return titles;
  }
  // Clearing first makes the typed text replace the previous query rather than extend it.
  void type(const QString& text) {
    screen->searchField().clear();
    QTest::keyClicks(&screen->searchField(), text);
    // flush makes the typed query take effect before the test reads the result.
    screen->flush();
    testing_support::drainEvents();  // the grid's layout, once it shows
  }
  // The thumbnail calls waiting for an answer, by the media file's name.
  std::vector<std::string> askedFor() {
    std::vector<std::string> names;
    for (const FakeHost::Call& call : host.pending()) {
      // Assumes every pending call carries a string path argument. Only the part after the last
      // slash is kept, for example Take 0.mp4.
      const std::string path = *call.arguments.asMap()->find("path")->asString();
      names.push_back(path.substr(path.rfind('/') + 1));
    }
    return names;
  }

  // Declaration order matters here. The store reads dir's path and the host and capture channel
  // use the messenger pair, so dir and messengers must be constructed first.
  QTemporaryDir dir;
  testing_support::MessengerPair messengers;
  FakeHost host{*messengers.host, core::kCaptureChannelName};
  std::shared_ptr<core::MethodChannelCapture> capture =
      std::make_shared<core::MethodChannelCapture>(*messengers.app);
  // The store is built on the empty temporary folder. A test sees takes only after it writes them,
  // and a later write needs a rescan.
  std::shared_ptr<core::LibraryStore> store = std::make_shared<core::LibraryStore>(folder());
  std::unique_ptr<ui::LibraryScreen> screen;
  std::vector<std::string> opened;
  int leaves = 0;
};

// The empty-state text must say which case applies: an empty library, or a query with no matches.
TEST_F(LibraryScreenTest, AnEmptyLibraryAndASearchWithoutMatchesSayWhichItIs) {
  const ui::AppLocalizations& texts = ui::l10n();
  open();
  EXPECT_TRUE(screen->emptyText().isVisible());
  EXPECT_FALSE(screen->grid().isVisible());
  EXPECT_EQ(screen->emptyText().text(), texts.emptyLibrary());
  // Spaces find nothing in an empty library, and the text quotes them as typed.
  type("   ");
  // The no-match text quotes the query untrimmed, here three spaces.
  EXPECT_EQ(screen->emptyText().text(), texts.noMatches("   "));

  // After two takes are written, runTask waits for a rescan so the store knows them before the
  // next search.
  addTakes(2);
  testing_support::runTask(store->scan());
  type("   ");  // trimmed by the store: every take
  EXPECT_FALSE(screen->emptyText().isVisible());
  EXPECT_EQ(cardTitles(), (std::vector<std::string>{"Take 0", "Take 1"}));
  type(" Zebra ");
  EXPECT_TRUE(screen->emptyText().isVisible());
  // A padded query that matches nothing is still quoted with its spaces.
  EXPECT_EQ(screen->emptyText().text(), texts.noMatches(" Zebra "));
}

// Built in one theme, the screen shows the other one wholly once it is installed.
TEST_F(LibraryScreenTest, FollowsAChangeOfTheme) {
  // Each pass builds the screen under one theme and installs the opposite one. The leftover scan
  // then expects no colour of the first theme anywhere in the widget tree.
  for (const ui::Brightness built : {ui::Brightness::light, ui::Brightness::dark}) {
    testing_support::ThemeScope scope(built);
    open();
    ui::installTheme(ui::brevantaTheme(built == ui::Brightness::light ? ui::Brightness::dark
                                                                      : ui::Brightness::light));
    EXPECT_THAT(testing_support::themeLeftovers(*screen, built), testing::IsEmpty());
  }
}

// The ages of 3, 1 and 2 minutes give the newest-first order Standup, Demo, Quarterly numbers.
TEST_F(LibraryScreenTest, TheSearchFindsTitlesAndTranscriptsInTheStoresOrder) {
  testing_support::writeLibraryTake(folder(), {.name = "a", .title = "Quarterly numbers",
                                               .age = 3min});
  testing_support::writeLibraryTake(folder(), {.name = "b", .title = "Standup",
                                               .cues = {"the numbers look fine"}, .age = 1min});
  testing_support::writeLibraryTake(folder(), {.name = "c", .title = "Demo", .age = 2min});
  open();
  EXPECT_EQ(cardTitles(), (std::vector<std::string>{"Standup", "Demo", "Quarterly numbers"}));
  // The upper-case query matches numbers in one title and in Standup's cue text, so the search
  // ignores case and covers transcripts. The results keep the store's order, not match order.
  type("NUMBERS");
  EXPECT_EQ(cardTitles(), (std::vector<std::string>{"Standup", "Quarterly numbers"}));
}

// The exported take has no kept segments and is 30 minutes old. The Drive-published take is 5
// hours old. Only the file export should draw the green badge.
TEST_F(LibraryScreenTest, OnlyAFileExportEarnsThePublishedBadge) {
  testing_support::writeLibraryTake(folder(), {.name = "exported", .exported = true,
                                               .keptSegments = 0, .age = 30min});
  testing_support::writeLibraryTake(folder(), {.name = "drive", .publishedToDrive = true,
                                               .age = 5h});
  open();
  ASSERT_EQ(cards().size(), 2u);
  // The expected badge fill is the green laid over the first card's window colour at 12 percent.
  const QColor badge = ui::overlay(cards()[0]->palette().color(QPalette::Window),
                                  QColor::fromRgba(0xFF4CAF50), 0.12);
  // Counts pixels whose summed red, green and blue difference from the badge fill is at most 3.
  const auto badgePixels = [&](LibraryCard* card) {
    const QImage image = card->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor pixel = image.pixelColor(x, y);
        count += std::abs(pixel.red() - badge.red()) + std::abs(pixel.green() - badge.green()) +
                     std::abs(pixel.blue() - badge.blue()) <= 3;
      }
    }
    return count;
  };
  // More than 50 close pixels counts as a drawn badge. The Drive-only card must have none.
  EXPECT_GT(badgePixels(cards()[0]), 50);
  EXPECT_EQ(badgePixels(cards()[1]), 0);
  // 1:05 comes from the default 65000 ms length, and the segment counts come from keptSegments.
  // Only the exported card's description starts with PUBLISHED.
  EXPECT_EQ(cards()[0]->accessibleDescription(),
            "PUBLISHED · 1:05 · 30m ago · 0 segments");
  EXPECT_EQ(cards()[1]->accessibleDescription(), "1:05 · 5h ago · 2 segments");
}

// Checks with two cards built, so each card's controls are included in the search for controls
// without an accessible name.
TEST_F(LibraryScreenTest, EveryControlHasAName) {
  addTakes(2);
  open();
  EXPECT_THAT(testing_support::unnamedControls(*screen), testing::IsEmpty());
}

// Clicking inside a card opens its own take. The back button and the new-take button each call
// leave once, giving two.
TEST_F(LibraryScreenTest, ACardOpensItsTakeAndBackOrNewTakeLeaves) {
  addTakes(2);
  open();
  // The click at (20, 20) falls inside the second card's area.
  QTest::mouseClick(cards()[1], Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_EQ(opened, std::vector<std::string>{"Take 1"});
  QTest::mouseClick(&screen->appBar().backButton(), Qt::LeftButton);
  QTest::mouseClick(&screen->newTakeButton(), Qt::LeftButton);
  EXPECT_EQ(leaves, 2);
  // The back button's accessible name is the app title, and each card's play button is named after
  // the play-original tooltip.
  EXPECT_EQ(screen->appBar().backButton().accessibleName(), ui::l10n().appTitle());
  EXPECT_EQ(cards()[0]->playButton().accessibleName(), ui::l10n().playOriginalTooltip());
}

// Three columns of two rows fit at this size.
constexpr QSize kSmall(600, 420);

// With 40 takes in a 600 by 420 window, only the cards in view are built, at least one row and at
// most three rows of three. Each built card makes one thumbnail request. The first request is for
// the newest take's media at 0 ms with a maximum width of 320.
TEST_F(LibraryScreenTest, OnlyCardsInViewAreBuiltAndAskForTheirFrame) {
  addTakes(40);
  open(kSmall);
  const std::size_t inView = cards().size();
  EXPECT_GE(inView, 3u);
  EXPECT_LE(inView, 9u);
  // Waiting until the number of pending requests equals the number of built cards shows that no
  // card asks twice and no unbuilt take asks at all.
  ASSERT_TRUE(testing_support::processEventsUntil([&] { return host.pending().size() == inView; }));
  EXPECT_EQ(askedFor().front(), "Take 0.mp4");
  const auto thumbnail = host.pending().front().arguments;
  EXPECT_EQ(*thumbnail.asMap()->find("atMs"), Value(0));
  EXPECT_EQ(*thumbnail.asMap()->find("maxWidth"), Value(320));
}

// Cards are reused when scrolling. A built card that is handed to a take further down must ignore
// the late answer for its old take and draw only the answer for its current take.
TEST_F(LibraryScreenTest, AFrameForATakeTheCardNoLongerShowsIsDropped) {
  addTakes(40);
  open(kSmall);
  ASSERT_TRUE(testing_support::processEventsUntil(
      [&] { return host.pending().size() == cards().size(); }));
  // Records which title each card showed before scrolling, so a reused card can be recognised
  // afterwards.
  std::map<LibraryCard*, std::string> shown;
  for (LibraryCard* card : cards()) shown[card] = card->entry()->title;
  const std::vector<std::string> asked = askedFor();
  // The unanswered calls are moved out and the host's list is cleared. After that, pending holds
  // only requests made after the scroll.
  auto late = std::move(host.pending());
  host.pending().clear();

  QScrollBar& bar = *screen->grid().verticalScrollBar();
  bar.setValue(bar.maximum());
  // A card handed on to a take further down while its first frame was on its way.
  const std::vector<LibraryCard*> built = cards();
  // Finds a card that existed before the scroll and now shows a different title, which means the
  // card was reused.
  const auto moved = std::find_if(built.begin(), built.end(), [&](LibraryCard* card) {
    return shown.count(card) != 0 && card->entry()->title != shown[card];
  });
  ASSERT_NE(moved, built.end());
  LibraryCard* card = *moved;
  // asked and late were taken from the same list in the same order, so the old title's index in
  // asked is its call's index in late.
  const auto answer = std::find(asked.begin(), asked.end(), shown[card] + ".mp4");
  late[answer - asked.begin()].result.success(Value(pngOf(Qt::red)));
  // Waits for the requests made after the scroll, then drains events so the red answer has had
  // every chance to be drawn.
  ASSERT_TRUE(testing_support::processEventsUntil([&] { return !host.pending().empty(); }));
  testing_support::drainEvents();
  EXPECT_FALSE(card->hasPicture());

  // Its own answer is drawn.
  for (FakeHost::Call& call : host.pending()) call.result.success(Value(pngOf(Qt::blue)));
  // The answered calls are removed so that the later check sees only new requests.
  host.pending().clear();
  ASSERT_TRUE(testing_support::processEventsUntil([&] { return card->hasPicture(); }));

  // Back at the top, the first take's frame is asked for again: nothing was kept.
  bar.setValue(0);
  ASSERT_TRUE(testing_support::processEventsUntil([&] { return !host.pending().empty(); }));
  // Take 0 is asked for again because no picture was kept when its card was reused.
  EXPECT_EQ(askedFor().front(), "Take 0.mp4");
}

// All top-row requests are answered with a picture. The grid then scrolls to the end, whose
// requests stay unanswered. Any card that still holds a picture there must have kept it from the
// top.
TEST_F(LibraryScreenTest, CardsScrolledAwayLetGoOfTheirPictures) {
  addTakes(40);
  open(kSmall);
  ASSERT_TRUE(testing_support::processEventsUntil(
      [&] { return host.pending().size() == cards().size(); }));
  for (FakeHost::Call& call : host.pending()) call.result.success(Value(pngOf(Qt::blue)));
  host.pending().clear();
  ASSERT_TRUE(testing_support::processEventsUntil(
      [&] { return std::ranges::all_of(cards(), &LibraryCard::hasPicture); }));

  // The bottom rows share no take with the top ones, and their frames are not answered yet:
  // a card in view or set aside that still holds a picture kept it from the top.
  QScrollBar& bar = *screen->grid().verticalScrollBar();
  bar.setValue(bar.maximum());
  ASSERT_TRUE(testing_support::processEventsUntil([&] { return !host.pending().empty(); }));
  // The viewport's children include cards that hold no entry. The failure message labels those as
  // set aside.
  for (const QObject* child : screen->grid().viewport()->children()) {
    if (const auto* card = dynamic_cast<const LibraryCard*>(child)) {
      EXPECT_FALSE(card->hasPicture()) << (card->entry() ? card->entry()->title : "set aside");
    }
  }
}

// Tab moves from a card to its play button and then to the next card, and Backtab moves back. Down
// moves one row at a time, and the grid scrolls to keep the focused card in view. Return opens the
// focused card's take.
TEST_F(LibraryScreenTest, KeysWalkTheCardsAndBringTheFocusedOneIntoView) {
  addTakes(40);
  open(kSmall);
  // The column count is read from the grid rather than assumed, so the expected title follows the
  // layout.
  const int columns = screen->grid().gridGeometry().columns();
  cards()[0]->setFocus(Qt::TabFocusReason);
  const auto focused = [&] { return screen->window()->focusWidget(); };
  ASSERT_EQ(focused(), cards()[0]);
  QTest::keyClick(focused(), Qt::Key_Tab);
  EXPECT_EQ(focused(), &cards()[0]->playButton());
  QTest::keyClick(focused(), Qt::Key_Tab);
  EXPECT_EQ(focused(), cards()[1]);
  QTest::keyClick(focused(), Qt::Key_Backtab);
  EXPECT_EQ(focused(), &cards()[0]->playButton());

  for (int row = 0; row < 5; ++row) QTest::keyClick(focused(), Qt::Key_Down);
  auto* card = dynamic_cast<LibraryCard*>(focused());
  ASSERT_NE(card, nullptr);
  // Five Down presses from card 0 move five rows. With three columns that lands on Take 15.
  EXPECT_EQ(card->entry()->title, "Take " + std::to_string(5 * columns));
  // The focused card's whole rectangle must lie inside the viewport, so the grid has scrolled to
  // it.
  EXPECT_TRUE(screen->grid().viewport()->rect().contains(card->geometry()));

  QTest::keyClick(card, Qt::Key_Return);
  // Opening may be delivered after the key event returns, so the test waits for it.
  ASSERT_TRUE(testing_support::processEventsUntil([&] { return !opened.empty(); }));
  EXPECT_EQ(opened.back(), card->entry()->title);
}

}  // namespace
