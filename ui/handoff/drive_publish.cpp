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
  co_return core::PublishedFile{.id = published.id, .link = published.link};
}

}  // namespace

core::DrivePublish newDrivePublish() {
  return drivePublishWith(std::make_shared<services::DrivePublisher>(
      services::GoogleAuth::create(services::DriveConfig().load())));
}

core::DrivePublish drivePublishWith(std::shared_ptr<services::DrivePublisher> publisher) {
  return [publisher = std::move(publisher)](std::string path, std::string name) {
    return publishWith(publisher, std::move(path), std::move(name));
  };
}

}  // namespace ui::handoff
