/*
 * Provides one lane, built on first use and shared by every caller.
 */
#include "core/project_file_lane.h"

namespace core {

const engine::WorkLane& projectFileLane() {
  static const engine::WorkLane lane;
  return lane;
}

}  // namespace core
