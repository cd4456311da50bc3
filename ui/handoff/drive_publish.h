#pragma once

#include <memory>

#include "core/editor/storyboard_store.h"

namespace services {
class DrivePublisher;
}

namespace ui::handoff {

// A publish function for the storyboard store over a new Drive configuration (loaded from
// disk), a new Google sign-in on it and a new Drive publisher on that, so every publish
// starts from the token file as it is. Without a valid token the publish opens the browser
// sign-in. Main thread only.
core::DrivePublish newDrivePublish();

// The store's publish function over `publisher`, which it keeps alive.
core::DrivePublish drivePublishWith(std::shared_ptr<services::DrivePublisher> publisher);

}  // namespace ui::handoff
