/*
 * Opens the system's default video input as a CameraSource. It picks the camera format whose width
 * is closest to a medium width and routes the capture session into the sink it is given. It raises
 * a CaptureError when there is no device or when the camera reports an error once created.
 */
#include "host/overlays/camera_source.h"

#include <cstdlib>
#include <optional>

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoSink>

#include "host/contract/capture_error.h"
#include "host/contract/capture_messages.h"

namespace host {
namespace {

// A bubble at most 300 points wide needs no more than a medium picture; larger ones only
// cost the camera's bandwidth and our scaling.
constexpr int kPreferredWidth = 640;

std::optional<QCameraFormat> mediumFormat(const QCameraDevice& device) {
  std::optional<QCameraFormat> best;
  for (const QCameraFormat& format : device.videoFormats()) {
    const auto distance = [](const QCameraFormat& candidate) {
      // Formats are ranked by width alone. On a tie the earlier format in the device's list is
      // kept, since only a strictly closer one replaces it.
      return std::abs(candidate.resolution().width() - kPreferredWidth);
    };
    if (!best || distance(format) < distance(*best)) best = format;
  }
  return best;
}

class SystemCamera final : public CameraSource {
 public:
  explicit SystemCamera(const QCameraDevice& device) : camera_(device) {
    // A device that lists no formats keeps its own default format.
    if (const auto format = mediumFormat(device)) camera_.setCameraFormat(*format);
    session_.setCamera(&camera_);
  }

  QString failure() const {
    return camera_.error() == QCamera::NoError ? QString() : camera_.errorString();
  }

  void attach(QVideoSink& sink) override { session_.setVideoSink(&sink); }
  void start() override { camera_.start(); }
  void stop() override { camera_.stop(); }

 private:
  QCamera camera_;
  QMediaCaptureSession session_;
};

}  // namespace

std::unique_ptr<CameraSource> openDefaultCamera() {
  const QCameraDevice device = QMediaDevices::defaultVideoInput();
  if (device.isNull()) throw CaptureError(std::string(messages::kNoCameraFound));
  auto camera = std::make_unique<SystemCamera>(device);
  // The camera's own error text becomes the CaptureError's message unchanged.
  if (const QString failure = camera->failure(); !failure.isEmpty()) {
    throw CaptureError(failure.toStdString());
  }
  return camera;
}

}  // namespace host
