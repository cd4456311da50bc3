#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "host/contract/capture_services.h"

class QSocketNotifier;

namespace host {

namespace xcb {
class HotkeyGrabs;
}

// The three global hot keys: Super+Alt+R toggles recording, Super+Alt+P pauses or resumes,
// Super+Alt+BackSpace scraps the last seconds. They are grabbed for the whole desktop (also
// with Caps Lock or Num Lock on) and follow changes of the keyboard layout; a key that
// another program holds is skipped. Each press runs its action once, from the main loop,
// however long the key is held. Main thread only; the keys stay grabbed until destroyed.
class HotkeyCenter final : public GlobalHotkeys {
 public:
  // Hot-key ids, in registration order.
  enum Id : std::uint32_t { kToggle = 1, kPause = 2, kScrap = 3 };

  // Grabs the keys; nothing (after a line in the debug log) when no X display is reachable.
  static std::unique_ptr<HotkeyCenter> create(HotkeyActions actions);
  ~HotkeyCenter() override;

  // Posts the action of `id` to the main loop; an id without an action does nothing.
  void fire(std::uint32_t id) const;

  // The ids whose keys are grabbed, in registration order.
  std::vector<std::uint32_t> grabbedIds() const;

 private:
  HotkeyCenter(std::unique_ptr<xcb::HotkeyGrabs> grabs, HotkeyActions actions);
  void readEvents();

  std::map<std::uint32_t, std::function<void()>> actions_;
  std::unique_ptr<xcb::HotkeyGrabs> grabs_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace host
