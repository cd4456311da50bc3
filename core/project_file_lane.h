#pragma once

#include "engine/work_lane.h"

namespace core {

// Where project files are read and decoded when a screen or the control socket opens them:
// off the main thread, as one of tens of megabytes takes seconds to decode and the event
// loop must go on meanwhile, and in a share of the pool of their own, as the files may lie
// on a mount that stops answering.
const engine::WorkLane& projectFileLane();

}  // namespace core
