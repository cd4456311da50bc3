#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "core/model/sidecar.h"

// Whole-file copies of a project file for undo and redo. A long take's transcript and
// carried values (peaks, recording facts) dwarf its segments and rarely change between
// edits, so snapshots taken one after another share those parts while they stay exactly
// the same: a hundred steps cost about one copy of them plus a hundred copies of the
// segments.
namespace core {

// One project file as it was. Immutable; restoring gives back an equal file, key order and
// number types included.
class SidecarSnapshot {
 public:
  // The sidecar as it was when the snapshot was taken.
  Sidecar restore() const;

 private:
  friend class SidecarSnapshots;

  Sidecar skeleton_;  // everything except the cues and the carried keys
  std::shared_ptr<const std::vector<TranscriptCue>> cues_;
  std::vector<std::pair<std::string, std::shared_ptr<const base::Json>>> extra_;
};

// Takes snapshots of one store's sidecar, sharing unchanged parts with the snapshot taken
// or restored last. Main thread only.
class SidecarSnapshots {
 public:
  std::shared_ptr<const SidecarSnapshot> take(const Sidecar& sidecar);
  // Restores `snapshot`, which later snapshots may then share parts with.
  Sidecar restore(std::shared_ptr<const SidecarSnapshot> snapshot);

 private:
  std::shared_ptr<const SidecarSnapshot> last_;
};

}  // namespace core
