#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QPointer>

#include "base/change_notifier.h"

class QObject;

// How widgets follow the stores they show. Main thread only.
namespace ui {

// One listener of a change notifier, removed when the subscription ends (destroyed, reset
// or moved from). The notifier must outlive the subscription: a widget holds the store it
// listens to.
class Subscription {
 public:
  Subscription() = default;
  Subscription(base::ChangeNotifier& notifier, std::function<void()> listener);
  Subscription(Subscription&& other) noexcept;
  Subscription& operator=(Subscription&& other) noexcept;
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription();

  void reset();

 private:
  base::ChangeNotifier* notifier_ = nullptr;
  base::ChangeNotifier::ListenerId id_ = 0;
};

// Runs a widget's `sync` once per event-loop turn, after any number of notifications of the
// notifiers it watches (the stores' own listeners stay synchronous). Declare it as the last
// member of the widget, so that it ends first, before the widget's children go: no sync
// runs into a half-destroyed widget. A sync that throws is logged, never rethrown into the
// event loop.
class StoreBinding {
 public:
  // Watches `notifier`; `context` is the widget, whose end drops a pending sync.
  StoreBinding(base::ChangeNotifier& notifier, QObject* context, std::function<void()> sync);
  StoreBinding(const StoreBinding&) = delete;
  StoreBinding& operator=(const StoreBinding&) = delete;
  ~StoreBinding();

  // Also schedules a sync on every notification of `other`.
  void watch(base::ChangeNotifier& other);
  // Asks for a sync in this turn's end, as a notification does (for changes of the widget's
  // own view state).
  void schedule();
  // Runs a scheduled sync now, if one is pending.
  void flush();

 private:
  QPointer<QObject> context_;
  std::function<void()> sync_;
  std::vector<Subscription> subscriptions_;
  bool pending_ = false;
  // Shared with the posted call, which does nothing once the binding is gone.
  std::shared_ptr<StoreBinding*> self_;
};

}  // namespace ui
