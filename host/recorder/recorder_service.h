#pragma once

#include <memory>

#include "host/contract/capture_services.h"
#include "host/media/exporter.h"
#include "host/recorder/recorder_settle.h"

namespace host {

// Starts recordings through the X server's grabber and the sound server. Main thread.
class RecorderService final : public RecordingService {
 public:
  // `join` turns the part files into the take.
  explicit RecorderService(JoinParts join = Exporter::concat) : join_(std::move(join)) {}

  QCoro::Task<std::shared_ptr<Recording>> start(StartRequest request) override;

 private:
  JoinParts join_;
};

}  // namespace host
