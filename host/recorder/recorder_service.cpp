#include "host/recorder/recorder_service.h"

#include "host/recorder/recorder.h"

namespace host {

QCoro::Task<std::shared_ptr<Recording>> RecorderService::start(StartRequest request) {
  co_return co_await Recorder::start(std::move(request), join_);
}

}  // namespace host
