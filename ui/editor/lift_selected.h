#pragma once

namespace core {
class StoryboardStore;
}

namespace ui::editor {

// Deletes the selected segment when it is in the cut, as one undoable edit, and says so in
// the store's status ("Deleted "…" — Ctrl+Z restores it"). Without a kept selected segment,
// or when the edit fails (the store shows its error), nothing is said.
void liftSelectedWithStatus(core::StoryboardStore& store);

}  // namespace ui::editor
