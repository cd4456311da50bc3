#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace base {

// Listeners told of every change of a store, synchronously on the main thread.
// Listeners run in registration order; one added during a notification is not called in
// that round, one removed during it is skipped; a throwing listener is logged and the
// others still run.
class ChangeNotifier {
 public:
  using ListenerId = std::uint64_t;

  virtual ~ChangeNotifier() = default;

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
};

}  // namespace base
