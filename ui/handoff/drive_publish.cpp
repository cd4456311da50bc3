/*
 * Builds the store's Drive upload as two callbacks over one shared publisher. The readiness check
 * asks whether the publisher's sign-in has an OAuth client. The publish starts a coroutine that
 * uploads the file and turns the service's result into the core type. Each lambda holds its own
 * copy of the shared pointer.
 */
#include "ui/handoff/drive_publish.h"

#include <memory>

#include "services/drive_client.h"
#include "services/drive_config.h"
#include "services/google_auth.h"

namespace ui::handoff {
namespace {

// The publisher is a parameter, so it lives in the coroutine's frame until the upload ends.
QCoro::Task<core::PublishedFile> publishWith(std::shared_ptr<services::DrivePublisher> publisher,
                                             std::string path, std::string name) {
  const services::PublishedFile published =
      co_await publisher->publishVideo(std::move(path), std::move(name));
  // Only the id and the link are carried over into the core type.
  co_return core::PublishedFile{.id = published.id, .link = published.link};
}

}  // namespace

// A new configuration, sign-in and publisher are made on each call.
DriveUpload newDriveUpload() {
  return driveUploadWith(std::make_shared<services::DrivePublisher>(
      services::GoogleAuth::create(services::DriveConfig().load())));
}

DriveUpload driveUploadWith(std::shared_ptr<services::DrivePublisher> publisher) {
  core::DriveReadiness readiness = [publisher]() -> std::optional<core::UserMessage> {
    if (publisher->auth().hasClient()) return std::nullopt;
    return core::UserMessage(core::UserMessageCode::driveClientMissing);
  };
  core::DrivePublish publish = [publisher](std::string path, std::string name) {
    return publishWith(publisher, std::move(path), std::move(name));
  };
  return {.publish = std::move(publish), .readiness = std::move(readiness)};
}

}  // namespace ui::handoff
