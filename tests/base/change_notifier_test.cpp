/*
 * Tests ChangeNotifier's listener list through Store, a subclass that only makes notifyListeners
 * public so the tests can fire it. The cases cover call order, removal by id, changes made while a
 * notification runs, a notification started from inside another, a listener that destroys the
 * notifier, and listeners that throw.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/change_notifier.h"
#include "base/errors.h"
#include "support/log_capture.h"

namespace base {
namespace {

class Store : public ChangeNotifier {
 public:
  using ChangeNotifier::notifyListeners;
};

TEST(ChangeNotifier, CallsListenersInRegistrationOrderUntilRemoved) {
  Store store;
  std::string calls;
  // The id is kept so this listener can be removed later; the others are never removed.
  const auto a = store.addListener([&] { calls += 'a'; });
  store.addListener([&] { calls += 'b'; });
  store.addListener([&] { calls += 'c'; });
  store.notifyListeners();
  store.removeListener(a);
  store.removeListener(a);     // twice is harmless
  store.removeListener(999);   // so is an unknown id
  store.notifyListeners();
  // The first round gives "abc"; after a is removed, the second gives "bc".
  EXPECT_EQ(calls, "abcbc");
}

TEST(ChangeNotifier, ChangesDuringANotificationTakeEffectAsPromised) {
  Store store;
  std::string calls;
  // Only read when the first listener runs, by which time it holds the real id of c.
  ChangeNotifier::ListenerId c = 0;
  store.addListener([&] {
    calls += 'a';
    store.removeListener(c);   // a later listener removed now is skipped this round
    store.addListener([&] { calls += 'n'; });  // a new one waits for the next round
  });
  store.addListener([&] { calls += 'b'; });
  c = store.addListener([&] { calls += 'c'; });
  store.notifyListeners();
  // c, removed by a earlier in the round, is skipped, and n, added during it, does not run yet.
  EXPECT_EQ(calls, "ab");
  calls.clear();
  store.notifyListeners();
  EXPECT_EQ(calls, "abn");  // the first round's addition runs, this round's waits
}

TEST(ChangeNotifier, ListenerMayRemoveItselfAndNotifyAgain) {
  Store store;
  std::vector<std::string> calls;
  ChangeNotifier::ListenerId self = 0;
  int depth = 0;
  self = store.addListener([&] {
    calls.push_back("once");
    store.removeListener(self);
  });
  store.addListener([&] {
    calls.push_back("outer" + std::to_string(depth));
    // Traced: the first notify runs "once", which removes itself, then outer0, which notifies
    // again. That inner round skips the removed listener and gives outer1 with depth now 1, so
    // there is no further nesting. The final notify gives outer2.
    if (depth++ == 0) store.notifyListeners();
  });
  store.notifyListeners();
  store.notifyListeners();
  EXPECT_EQ(calls, (std::vector<std::string>{"once", "outer0", "outer1", "outer2"}));
}

TEST(ChangeNotifier, ListenerMayDestroyTheNotifier) {
  auto store = std::make_unique<Store>();
  std::string calls;
  store->addListener([&] {
    calls += 'a';
    // Destroys the notifier in the middle of its own round; the test expects b never to run.
    store.reset();
  });
  store->addListener([&] { calls += 'b'; });
  store->notifyListeners();
  EXPECT_EQ(calls, "a");
}

TEST(ChangeNotifier, ThrowingListenerIsLoggedAndTheOthersStillRun) {
  Store store;
  std::string calls;
  const testing_support::LogCapture log;
  store.addListener([&] { calls += 'a'; });
  store.addListener([] { throw StateError("listener broke"); });
  // A thrown value that is not an exception is caught too, and each of the two throwing listeners
  // adds one log line.
  store.addListener([] { throw 7; });
  store.addListener([&] { calls += 'd'; });
  EXPECT_NO_THROW(store.notifyListeners());
  EXPECT_EQ(calls, "ad");
  EXPECT_TRUE(log.contains("Bad state: listener broke"));
  EXPECT_EQ(log.lines().size(), 2u);
}

}  // namespace
}  // namespace base
