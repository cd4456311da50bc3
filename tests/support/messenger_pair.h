#pragma once

#include <memory>

#include "engine/binary_messenger.h"

namespace testing_support {

// Both ends of an in-process messenger: `host` for the host's side (a bridge or a fake),
// `app` for the application's clients.
struct MessengerPair {
  MessengerPair() {
    auto [hostEnd, appEnd] = engine::BinaryMessenger::createPair();
    host = std::move(hostEnd);
    app = std::move(appEnd);
  }
  std::unique_ptr<engine::BinaryMessenger> host;
  std::unique_ptr<engine::BinaryMessenger> app;
};

}  // namespace testing_support
