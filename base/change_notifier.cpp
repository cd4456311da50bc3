#include "base/change_notifier.h"

#include <algorithm>

#include "base/errors.h"
#include "base/log.h"

namespace base {

ChangeNotifier::~ChangeNotifier() {
  *alive_ = false;
}

ChangeNotifier::ListenerId ChangeNotifier::addListener(std::function<void()> listener) {
  const ListenerId id = nextId_++;
  listeners_.push_back(Entry{id, std::move(listener)});
  return id;
}

void ChangeNotifier::removeListener(ListenerId id) {
  const auto entry = std::find_if(listeners_.begin(), listeners_.end(),
                                  [id](const Entry& candidate) { return candidate.id == id; });
  if (entry == listeners_.end()) return;
  if (notifying_ > 0) {
    // Erasing would shift the entries a running notification is walking by index.
    entry->removed = true;
  } else {
    listeners_.erase(entry);
  }
}

void ChangeNotifier::notifyListeners() {
  const std::shared_ptr<bool> alive = alive_;
  ++notifying_;
  // Listeners added from here on sit past `count` and wait for the next round.
  const std::size_t count = listeners_.size();
  for (std::size_t index = 0; index < count; ++index) {
    if (listeners_[index].removed) continue;
    // A copy, because a listener that adds another may move the vector's storage while
    // its own function object is running.
    const std::function<void()> listener = listeners_[index].listener;
    try {
      listener();
    } catch (...) {
      debugLog("A change listener failed: " + describeCurrentFailure());
    }
    if (!*alive) return;
  }
  if (--notifying_ == 0) {
    std::erase_if(listeners_, [](const Entry& entry) { return entry.removed; });
  }
}

}  // namespace base
