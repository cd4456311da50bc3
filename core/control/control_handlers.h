#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <qcoro/qcorotask.h>

#include "base/json.h"

// The control socket's method table.
namespace core {

// Takes a request's "params" (an object; empty when the request had none) and gives the
// reply's "result". A refusal is a failure whose text becomes the reply's "error".
using ControlHandler = std::function<QCoro::Task<base::Json>(base::Json params)>;

// Method names mapped to handlers, in insertion order. Main thread only.
class ControlHandlers {
 public:
  using Entry = std::pair<std::string, ControlHandler>;

  // Adds `name` at the end, or gives it the new handler in its old place when present.
  void set(std::string name, ControlHandler handler) {
    for (Entry& entry : entries_) {
      if (entry.first == name) {
        entry.second = std::move(handler);
        return;
      }
    }
    entries_.emplace_back(std::move(name), std::move(handler));
  }
  // set() for every entry of `other`, in its order.
  void addAll(const ControlHandlers& other) {
    for (const Entry& entry : other.entries_) set(entry.first, entry.second);
  }

  // The handler of `name`, or nullptr.
  const ControlHandler* find(std::string_view name) const {
    for (const Entry& entry : entries_) {
      if (entry.first == name) return &entry.second;
    }
    return nullptr;
  }
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

}  // namespace core
