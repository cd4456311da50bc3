/*
 * Tests for the kit's glue between stores, widgets and the event loop. A Subscription holds a
 * store listener until it is reset, destroyed or moved from. A StoreBinding turns any number of
 * store notifications into one sync on the next event-loop turn, and it skips that sync once the
 * binding or its widget is gone. `guarded` and `runAction` keep a thrown exception out of the
 * event loop by logging it. `runAction` also resumes a coroutine's continuation only into a widget
 * that still exists.
 */
#include <memory>
#include <stdexcept>

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

#include "base/change_notifier.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"
#include "ui/kit/async_action.h"
#include "ui/kit/guarded.h"
#include "ui/kit/store_binding.h"

namespace {

using testing_support::LogCapture;
using testing_support::processEventsUntil;

// Makes the protected notifyListeners callable, so each test decides exactly when a notification
// fires.
class Store : public base::ChangeNotifier {
 public:
  void change() { notifyListeners(); }
};

// One processEvents call stands for one event-loop turn, which is when a binding's deferred sync
// is expected to run.
void turnEventLoop() { QCoreApplication::processEvents(); }

TEST(SubscriptionTest, ListensUntilItEndsOrIsMovedAway) {
  Store store;
  int heard = 0;
  {
    ui::Subscription first(store, [&] { ++heard; });
    store.change();
    ui::Subscription second = std::move(first);
    store.change();  // heard once, by the subscription that now holds the listener
    first.reset();   // a moved-from subscription ends nothing
    store.change();
  }
  store.change();
  // Counting through: the change before the move gives 1, the one after it gives 2, and the reset
  // of `first` leaves the listener with `second`, so the third gives 3. The change after the block
  // is not heard because `second` ended with its scope.
  EXPECT_EQ(heard, 3);
}

TEST(StoreBindingTest, SyncsOncePerTurnHoweverManyNotificationsCame) {
  Store store;
  Store other;
  QWidget widget;
  int syncs = 0;
  ui::StoreBinding binding(store, &widget, [&] { ++syncs; });
  binding.watch(other);

  store.change();
  store.change();
  other.change();
  EXPECT_EQ(syncs, 0);  // the stores' own listeners stay synchronous; the sync waits
  turnEventLoop();
  EXPECT_EQ(syncs, 1);

  // schedule followed by flush runs the pending sync at once instead of waiting for the turn.
  binding.schedule();
  binding.flush();
  EXPECT_EQ(syncs, 2);
  turnEventLoop();
  EXPECT_EQ(syncs, 2);  // flushed already
}

TEST(StoreBindingTest, NoSyncReachesAWidgetThatIsGoneOrABindingThatEnded) {
  Store store;
  int syncs = 0;
  auto widget = std::make_unique<QWidget>();
  auto binding = std::make_unique<ui::StoreBinding>(store, widget.get(), [&] { ++syncs; });
  store.change();
  // The binding ends while a sync is still pending, so the next turn must not run it.
  binding.reset();
  turnEventLoop();

  ui::StoreBinding second(store, widget.get(), [&] { ++syncs; });
  store.change();
  // Here the widget is destroyed while a sync is pending and the binding is still alive; that sync
  // must be dropped too.
  widget.reset();
  turnEventLoop();
  EXPECT_EQ(syncs, 0);
}

TEST(StoreBindingTest, AFailingSyncIsLoggedAndTheNextOneStillRuns) {
  Store store;
  QWidget widget;
  int syncs = 0;
  ui::StoreBinding binding(store, &widget, [&] {
    // Only the first sync throws, which shows that one failure neither escapes the turn nor stops
    // later syncs.
    if (++syncs == 1) throw std::runtime_error("save failed");
  });
  LogCapture log;
  store.change();
  turnEventLoop();
  EXPECT_TRUE(log.contains("save failed"));
  store.change();
  turnEventLoop();
  EXPECT_EQ(syncs, 2);
}

TEST(GuardedTest, PassesArgumentsAndKeepsExceptionsOutOfTheEventLoop) {
  LogCapture log;
  int received = 0;
  auto callback = ui::guarded([&](int value) {
    received = value;
    throw std::runtime_error("disk full");
  }, "segment");
  EXPECT_NO_THROW(callback(60));
  EXPECT_EQ(received, 60);
  EXPECT_TRUE(log.contains("segment failed: "));
  EXPECT_TRUE(log.contains("disk full"));
}

// Suspends until `timer` fires, then either throws or yields 7. Because the timer is single-shot,
// each call needs its own start().
QCoro::Task<int> afterTimeout(QTimer* timer, bool fail) {
  co_await timer;
  if (fail) throw std::runtime_error("render failed");
  co_return 7;
}

TEST(RunActionTest, ResumesOnlyIntoAWidgetThatStillExists) {
  QTimer timer;
  timer.setSingleShot(true);
  timer.setInterval(0);
  int result = 0;

  auto widget = std::make_unique<QWidget>();
  ui::runAction(widget.get(), afterTimeout(&timer, false), [&](int value) { result = value; },
                "export");
  timer.start();
  ASSERT_TRUE(processEventsUntil([&] { return result == 7; }));

  result = 0;
  bool ended = false;
  auto watch = [&ended](int) { ended = true; };
  ui::runAction(widget.get(), afterTimeout(&timer, false), watch, "export");
  // The widget goes before the timer fires, so the coroutine finishes with nothing to resume into.
  widget.reset();
  timer.start();
  // The timer no longer being active means the coroutine was resumed. The extra turn gives any
  // queued continuation its chance to run, so `ended` staying false is meaningful.
  ASSERT_TRUE(processEventsUntil([&] { return !timer.isActive(); }));
  turnEventLoop();
  EXPECT_FALSE(ended);
}

TEST(RunActionTest, AFailureIsLoggedAndSkipsTheContinuation) {
  QTimer timer;
  timer.setSingleShot(true);
  timer.setInterval(0);
  QWidget widget;
  LogCapture log;
  bool called = false;
  ui::runAction(&widget, afterTimeout(&timer, true), [&](int) { called = true; }, "export");
  timer.start();
  ASSERT_TRUE(processEventsUntil([&] { return log.contains("render failed"); }));
  EXPECT_FALSE(called);
}

}  // namespace
