#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/support/log_capture.h"
#include "tests/ui/editor/editor_screen_fixture.h"
#include "ui/editor/underline_action.h"

namespace {

using testing_support::processEventsUntil;

// What the keys can change, read from the store.
struct Observed {
  std::int64_t playheadMs;
  std::size_t kept;
  std::int64_t cutMs;
  std::optional<std::int64_t> markIn;
  std::optional<std::int64_t> markOut;
  std::size_t undoDepth;
  std::size_t redoDepth;
  bool operator==(const Observed&) const = default;
};

void PrintTo(const Observed& o, std::ostream* out) {
  const auto mark = [](std::optional<std::int64_t> at) {
    return at ? std::to_string(*at) : std::string("-");
  };
  *out << "playhead " << o.playheadMs << ", " << o.kept << " kept, cut " << o.cutMs << ", marks "
       << mark(o.markIn) << "/" << mark(o.markOut) << ", undo " << o.undoDepth << ", redo "
       << o.redoDepth;
}

Observed observe(const core::StoryboardStore& store) {
  return {store.playheadMs(), store.kept().size(), store.totalMs(),  store.markIn(),
          store.markOut(),    store.undoDepth(),   store.redoDepth()};
}

void press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           bool autoRepeat = false) {
  QKeyEvent event(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
  QApplication::sendEvent(widget, &event);
}

class EditorKeysTest : public testing_support::EditorScreenTest {};

TEST_F(EditorKeysTest, EachKeyCallsItsStoreOperationWithExactlyItsModifiers) {
  struct Case {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::function<void(Observed&)> change;  // nothing: the key does nothing
  };
  const Case cases[] = {
      {"J", Qt::Key_J, Qt::NoModifier, [](Observed& o) { o.playheadMs -= 3000; }},
      {"Left", Qt::Key_Left, Qt::NoModifier, [](Observed& o) { o.playheadMs -= 33; }},
      {"Right", Qt::Key_Right, Qt::NoModifier, [](Observed& o) { o.playheadMs += 33; }},
      {"keypad Right", Qt::Key_Right, Qt::KeypadModifier, [](Observed& o) { o.playheadMs += 33; }},
      {"Shift-Left", Qt::Key_Left, Qt::ShiftModifier, [](Observed& o) { o.playheadMs -= 1000; }},
      {"Shift-Right", Qt::Key_Right, Qt::ShiftModifier, [](Observed& o) { o.playheadMs += 1000; }},
      {"I", Qt::Key_I, Qt::NoModifier, [](Observed& o) { o.markIn = o.playheadMs; }},
      {"O", Qt::Key_O, Qt::NoModifier, [](Observed& o) { o.markOut = o.playheadMs; }},
      {"B", Qt::Key_B, Qt::NoModifier,
       [](Observed& o) {
         ++o.kept;
         ++o.undoDepth;
       }},
      {"Backspace", Qt::Key_Backspace, Qt::NoModifier,
       [](Observed& o) {  // the playhead's segment, 4–8 s, goes
         --o.kept;
         o.cutMs -= 4000;
         ++o.undoDepth;
       }},
      {"Shift-B", Qt::Key_B, Qt::ShiftModifier, nullptr},
      {"Ctrl-B", Qt::Key_B, Qt::ControlModifier, nullptr},
      {"Alt-J", Qt::Key_J, Qt::AltModifier, nullptr},
      {"Ctrl-Shift-Left", Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier, nullptr},
      {"Shift-Backspace", Qt::Key_Backspace, Qt::ShiftModifier, nullptr},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    writeTake(testing_support::takeOf({{0, 4000}, {4000, 8000}, {8000, 12000}}));
    auto screen = openScreen();
    store->setPlayhead(6000);
    Observed expected = observe(*store);
    if (test.change) test.change(expected);
    press(screen.get(), test.key, test.modifiers);
    EXPECT_EQ(observe(*store), expected);
  }
}

TEST_F(EditorKeysTest, XSnipsBetweenTheMarksAndTheZKeysUndoAndRedo) {
  auto screen = openScreen();
  store->setPlayhead(1000);
  press(screen.get(), Qt::Key_I);
  store->setPlayhead(3000);
  press(screen.get(), Qt::Key_O);
  press(screen.get(), Qt::Key_X);
  EXPECT_EQ(store->totalMs(), 10000);

  press(screen.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(store->totalMs(), 12000);
  press(screen.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(store->totalMs(), 10000);
  EXPECT_EQ(store->redoDepth(), 0u);
}

TEST_F(EditorKeysTest, HeldKeysRepeatAndWorkWhereverTheFocusIsInsideTheScreen) {
  auto screen = openScreen();
  store->setPlayhead(6000);
  auto* undo = testing_support::childOf<ui::editor::detail::UnderlineAction>(*screen);
  ASSERT_NE(undo, nullptr);
  press(undo, Qt::Key_Right);
  for (int i = 0; i < 3; ++i) press(undo, Qt::Key_Right, Qt::NoModifier, /*autoRepeat=*/true);
  EXPECT_EQ(store->playheadMs(), 6000 + 4 * 33);

  QLineEdit elsewhere;
  QTest::keyClick(&elsewhere, Qt::Key_B);
  EXPECT_EQ(elsewhere.text(), "b");
  EXPECT_EQ(store->kept().size(), 3u);
}

TEST_F(EditorKeysTest, SpaceTogglesWhileLStartsOnlyAndKPausesOnly) {
  player.replyAlways("load");
  player.replyAlways("seek");
  player.replyAlways("play");
  auto screen = openScreen();
  const auto playingBecomes = [&](bool playing) {
    return processEventsUntil([&] { return store->playing() == playing; });
  };

  press(screen.get(), Qt::Key_K);
  press(screen.get(), Qt::Key_Space, Qt::ControlModifier);
  testing_support::drainEvents();
  EXPECT_FALSE(store->playing());
  EXPECT_EQ(std::count(player.log().begin(), player.log().end(), "play"), 0);

  press(screen.get(), Qt::Key_L);
  ASSERT_TRUE(playingBecomes(true));
  press(screen.get(), Qt::Key_L);
  testing_support::drainEvents();
  EXPECT_TRUE(store->playing());
  EXPECT_EQ(std::count(player.log().begin(), player.log().end(), "play"), 1);

  press(screen.get(), Qt::Key_K);
  ASSERT_TRUE(playingBecomes(false));
  press(screen.get(), Qt::Key_Space);
  ASSERT_TRUE(playingBecomes(true));
  press(screen.get(), Qt::Key_Space);
  ASSERT_TRUE(playingBecomes(false));
}

TEST_F(EditorKeysTest, AFailedUndoIsLoggedAndTheScreenStaysUsable) {
  auto screen = openScreen();
  store->setPlayhead(2000);
  press(screen.get(), Qt::Key_B);
  breakSaving();
  testing_support::LogCapture log;
  press(screen.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(log.contains("editor key"));
  EXPECT_TRUE(store->canUndo());
  repairSaving();
  press(screen.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_FALSE(store->canUndo());
}

}  // namespace
