#pragma once

#include <memory>

#include "core/editor/storyboard_store.h"

namespace services {
class DrivePublisher;
}

namespace ui::handoff {

// What the storyboard store needs to publish to Drive: the upload, and what it lacks to sign
// in (no OAuth client), asked before the cut is rendered.
struct DriveUpload {
  core::DrivePublish publish;
  core::DriveReadiness readiness;
};

// An upload over a new Drive configuration (loaded from disk), a new Google sign-in on it
// and a new Drive publisher on that, so every publish starts from the token file as it is.
// Without a valid token the publish opens the browser sign-in. Main thread only.
DriveUpload newDriveUpload();

// The upload over `publisher`, which it keeps alive.
DriveUpload driveUploadWith(std::shared_ptr<services::DrivePublisher> publisher);

}  // namespace ui::handoff
