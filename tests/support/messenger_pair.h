#pragma once

#include <memory>

#include "engine/binary_messenger.h"
#include "support/run_task.h"

namespace testing_support {

// Both ends of an in-process messenger: `host` for the host's side (a bridge or a fake),
// `app` for the application's clients.
struct MessengerPair {
  MessengerPair() {
    auto [hostEnd, appEnd] = engine::BinaryMessenger::createPair();
    host = std::move(hostEnd);
    app = std::move(appEnd);
  }
  // A call that a test left unanswered is answered as its fake goes; what the caller does
  // next (a store kept alive by its own task calls again) runs here, while both ends
  // still exist, and not in a later test, on an end that is gone.
  ~MessengerPair() { drainEvents(); }
  std::unique_ptr<engine::BinaryMessenger> host;
  std::unique_ptr<engine::BinaryMessenger> app;
};

}  // namespace testing_support
