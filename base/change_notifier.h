#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace base {

// Listeners told of every change of a store, synchronously on the main thread.
// Listeners run in registration order; one added during a notification is not called in
// that round, one removed during it is skipped; a throwing listener is logged and the
// others still run. A listener may destroy the notifier; the round then ends there.
class ChangeNotifier {
 public:
  using ListenerId = std::uint64_t;

  ChangeNotifier() = default;
  ChangeNotifier(const ChangeNotifier&) = delete;
  ChangeNotifier& operator=(const ChangeNotifier&) = delete;
  virtual ~ChangeNotifier();

  ListenerId addListener(std::function<void()> listener);
  void removeListener(ListenerId id);

 protected:
  void notifyListeners();

 private:
  struct Entry {
    ListenerId id;
    std::function<void()> listener;
    bool removed = false;
  };
  std::vector<Entry> listeners_;
  ListenerId nextId_ = 1;
  int notifying_ = 0;
  // Cleared by the destructor, so a running round can tell that `this` is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace base
