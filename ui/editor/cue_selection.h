#pragma once

#include <cstddef>
#include <cstdint>

#include "core/model/sidecar.h"

namespace ui::editor {

// The transcript line chosen for cutting. The cue is kept as it was, so the Backspace key
// can still cut its span after an undo; the line counts as selected only while the store
// still shows that very cue: the same cue revision and index.
struct CueSelection {
  core::TranscriptCue cue;
  std::uint64_t cuesRevision = 0;
  std::size_t index = 0;

  bool operator==(const CueSelection&) const = default;
};

}  // namespace ui::editor
