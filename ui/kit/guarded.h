#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

// Callbacks handed to Qt never let an exception into the event loop, which would end the
// program.
namespace ui {

// Writes the exception being handled to the debug log, with `what` in front.
void logCurrentFailure(std::string_view what) noexcept;

// `callback` wrapped for Qt (a slot, a connection's functor, a kit control's callback): an
// exception it throws, such as a store setter's failed save, is logged with `what` in front
// and goes no further. The wrapper takes whatever arguments the callback takes.
template <typename Callback>
auto guarded(Callback callback, std::string what = {}) {
  return [callback = std::move(callback), what = std::move(what)](auto&&... arguments) mutable {
    try {
      std::invoke(callback, std::forward<decltype(arguments)>(arguments)...);
    } catch (...) {
      logCurrentFailure(what);
    }
  };
}

}  // namespace ui
