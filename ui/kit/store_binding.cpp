/*
 * Subscription owns one listener id on a notifier and removes it when reset, destroyed or assigned
 * over. StoreBinding holds subscriptions whose listeners all call schedule. schedule posts at most
 * one queued call on the context widget until flush runs. So any burst of notifications ends in a
 * single sync.
 */
#include "ui/kit/store_binding.h"

#include <utility>

#include <QMetaObject>
#include <QObject>

#include "ui/kit/guarded.h"

namespace ui {

Subscription::Subscription(base::ChangeNotifier& notifier, std::function<void()> listener)
    : notifier_(&notifier), id_(notifier.addListener(std::move(listener))) {}

// The moved-from object keeps no notifier, so its own reset removes nothing.
Subscription::Subscription(Subscription&& other) noexcept
    : notifier_(std::exchange(other.notifier_, nullptr)), id_(std::exchange(other.id_, 0)) {}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    // The listener held so far is removed before the other's is taken over, or it would stay
    // registered.
    reset();
    notifier_ = std::exchange(other.notifier_, nullptr);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

Subscription::~Subscription() { reset(); }

void Subscription::reset() {
  if (notifier_ != nullptr) notifier_->removeListener(id_);
  notifier_ = nullptr;
  id_ = 0;
}

StoreBinding::StoreBinding(base::ChangeNotifier& notifier, QObject* context,
                           std::function<void()> sync)
    : context_(context), sync_(std::move(sync)), self_(std::make_shared<StoreBinding*>(this)) {
  watch(notifier);
}

// Clearing the box stops a posted call that already holds the box from reaching a destroyed
// binding.
StoreBinding::~StoreBinding() { *self_ = nullptr; }

void StoreBinding::watch(base::ChangeNotifier& other) {
  subscriptions_.emplace_back(other, [this] { schedule(); });
}

void StoreBinding::schedule() {
  // pending_ stays set until flush, so further notifications post nothing. Once the context widget
  // is gone, the QPointer is null and nothing is posted.
  if (pending_ || context_ == nullptr) return;
  pending_ = true;
  std::weak_ptr<StoreBinding*> weak = self_;
  // Queued on the widget, so a widget deleted meanwhile takes the call with it.
  QMetaObject::invokeMethod(
      context_.data(),
      [weak] {
        if (auto self = weak.lock(); self && *self) (*self)->flush();
      },
      Qt::QueuedConnection);
}

void StoreBinding::flush() {
  // A direct flush clears pending_, so the queued call that follows does nothing. pending_ is
  // cleared before the sync, so changes the sync itself causes schedule a new one.
  if (!pending_) return;
  pending_ = false;
  guarded(sync_, "sync")();
}

}  // namespace ui
