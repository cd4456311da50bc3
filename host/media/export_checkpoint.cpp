/*
 * Turns a false answer from engine::WorkLane::takeTurn into ExportStopped, carrying the
 * stopped-export message.
 */
#include "host/media/export_checkpoint.h"

#include <string>

#include "engine/work_lane.h"
#include "host/contract/capture_messages.h"

namespace host {

ExportStopped::ExportStopped() : CaptureError(std::string(messages::kExportStopped)) {}

void exportCheckpoint() {
  if (!engine::WorkLane::takeTurn()) throw ExportStopped();
}

}  // namespace host
