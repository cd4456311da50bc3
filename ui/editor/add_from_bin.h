#pragma once

#include <cstdint>
#include <optional>

#include "core/editor/storyboard_store.h"

namespace ui::editor {

// Adds a bin segment to the cut at `atIndex` (the end when not given) as one undoable edit
// and, once it is saved, says so in the store's status ("Added "…" to the reel"). A failed
// edit shows the store's error instead and no status.
void addFromBinWithStatus(core::StoryboardStore& store, const core::BinSegment& item,
                          std::optional<std::int64_t> atIndex = std::nullopt);

}  // namespace ui::editor
