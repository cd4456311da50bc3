#pragma once

#include <functional>
#include <memory>

#include "engine/binary_messenger.h"
#include "engine/platform_views.h"

namespace host {

// The player's side of the main window: the bridge on the channel "brevanta/player" and
// the views that show its one shared player. The main window makes it once, right after
// the capture bridge, and keeps it for the life of the process. Main thread only.
class PlayerEndpoint {
 public:
  virtual ~PlayerEndpoint() = default;
  // Makes the views registered under "brevanta/player-view"; each shows the shared player.
  virtual engine::PlatformViewRegistry::Factory viewFactory() = 0;
};

// Makes the player's endpoint on the host's end of the messenger, which outlives it.
using PlayerEndpointFactory =
    std::function<std::unique_ptr<PlayerEndpoint>(engine::BinaryMessenger& messenger)>;

}  // namespace host
