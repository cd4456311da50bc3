#pragma once

#include <memory>

#include "host/contract/capture_services.h"
#include "host/media/exporter.h"
#include "host/recorder/recorder_settle.h"
#include "host/recorder/system_sound_standby.h"
#include "host/recorder/take_claims.h"

namespace host {

// Starts recordings through the X server's grabber and the sound server, and recovers the
// parts of recordings that never stopped. Main thread.
class RecorderService final : public RecordingService {
 public:
  // `join` turns the part files into the take.
  explicit RecorderService(JoinParts join = Exporter::concat) : join_(std::move(join)) {}

  QCoro::Task<std::shared_ptr<Recording>> start(StartRequest request) override;
  void setSystemAudioStandby(bool on) override;
  QCoro::Task<std::vector<RecoveredTake>> recoverParts(std::string folder) override;

 private:
  JoinParts join_;
  SystemSoundStandby systemSound_;
  // Shared with the recordings and the recoveries, which may run on other threads.
  const std::shared_ptr<TakeClaims> claims_ = TakeClaims::create();
};

}  // namespace host
