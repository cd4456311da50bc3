#include "host/recorder/recorder_service.h"

#include "engine/work_lane.h"
#include "host/recorder/part_recovery.h"
#include "host/recorder/recorder.h"

namespace host {
namespace {

// Made outside the coroutine: capturing a coroutine's locals in a lambda there miscompiles
// with GCC 12.
std::function<std::vector<RecoveredTake>()> recoveryJob(std::filesystem::path folder,
                                                        JoinParts join,
                                                        std::shared_ptr<TakeClaims> claims) {
  return [=] { return host::recoverParts(folder, join, *claims); };
}

// A recovery joins whole takes and reads whatever lies in the folder: it keeps to a share
// of the pool of its own, one at a time, and never holds up a recording's start or stop.
const engine::WorkLane& recoveryLane() {
  static const engine::WorkLane lane(1);
  return lane;
}

}  // namespace

QCoro::Task<std::shared_ptr<Recording>> RecorderService::start(StartRequest request) {
  co_return co_await Recorder::start(std::move(request), join_, claims_, systemSound_.feed());
}

void RecorderService::setSystemAudioStandby(bool on) { systemSound_.setWanted(on); }

QCoro::Task<std::vector<RecoveredTake>> RecorderService::recoverParts(std::string folder) {
  co_return co_await recoveryLane().onBackground<std::vector<RecoveredTake>>(
      recoveryJob(std::move(folder), join_, claims_));
}

}  // namespace host
