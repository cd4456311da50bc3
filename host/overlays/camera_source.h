#pragma once

#include <functional>
#include <memory>

class QVideoSink;

// Where the camera bubble's picture comes from: the default camera, or frames a test
// hands in. Main thread only.
namespace host {

class CameraSource {
 public:
  virtual ~CameraSource() = default;
  // Frames go to `sink` while the source runs. Called once, before the first start; the
  // sink outlives the source.
  virtual void attach(QVideoSink& sink) = 0;
  // Neither waits for the device; starting a running source does nothing.
  virtual void start() = 0;
  virtual void stop() = 0;
};

// Opens a source or throws: a CaptureError with its text, or the device's failure.
using CameraSourceFactory = std::function<std::unique_ptr<CameraSource>()>;

// The system's default camera through Qt Multimedia, at a medium resolution. Throws a
// CaptureError with "No camera found on this computer." when there is none.
std::unique_ptr<CameraSource> openDefaultCamera();

}  // namespace host
