#include "host/app/hotkey_center.h"

#include <X11/keysym.h>

#include <QSocketNotifier>

#include "base/errors.h"
#include "base/log.h"
#include "engine/threads.h"
#include "host/linux/xcb_hotkeys.h"

namespace host {

std::unique_ptr<HotkeyCenter> HotkeyCenter::create(HotkeyActions actions) {
  try {
    auto grabs = xcb::HotkeyGrabs::open({{kToggle, XK_r}, {kPause, XK_p}, {kScrap, XK_BackSpace}});
    return std::unique_ptr<HotkeyCenter>(new HotkeyCenter(std::move(grabs), std::move(actions)));
  } catch (...) {
    base::debugLog("hot keys unavailable: " + base::describeCurrentFailure());
    return nullptr;
  }
}

HotkeyCenter::HotkeyCenter(std::unique_ptr<xcb::HotkeyGrabs> grabs, HotkeyActions actions)
    : actions_{{kToggle, std::move(actions.toggle)},
               {kPause, std::move(actions.pause)},
               {kScrap, std::move(actions.scrap)}},
      grabs_(std::move(grabs)),
      notifier_(std::make_unique<QSocketNotifier>(grabs_->fileDescriptor(),
                                                  QSocketNotifier::Read)) {
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
  // Grabbing talked to the server; whatever it queued meanwhile would not wake the notifier.
  readEvents();
}

HotkeyCenter::~HotkeyCenter() = default;

void HotkeyCenter::fire(std::uint32_t id) const {
  const auto found = actions_.find(id);
  if (found == actions_.end() || !found->second) return;
  // The call goes out after the key event has been handled, from the main loop.
  engine::postToMain(found->second);
}

std::vector<std::uint32_t> HotkeyCenter::grabbedIds() const { return grabs_->grabbedIds(); }

void HotkeyCenter::readEvents() {
  for (const std::uint32_t id : grabs_->takePresses()) fire(id);
  if (grabs_->failed()) {
    // A lost connection stays readable forever; the keys are gone with it.
    notifier_->setEnabled(false);
    base::debugLog("hot keys: the connection to the X display was lost");
  }
}

}  // namespace host
