#pragma once

#include <cstdint>
#include <optional>

#include <Qt>

namespace ui::editor {

// What a key of the editor does.
enum class EditorCommand {
  togglePlay,
  play,   // only while paused
  pause,  // only while playing
  step,   // by `stepMs` of the cut
  markIn,
  markOut,
  snipMarked,
  split,
  lift,
  undo,
  redo,
};

struct EditorKey {
  EditorCommand command;
  std::int64_t stepMs = 0;  // for EditorCommand::step, milliseconds of the cut
  bool operator==(const EditorKey&) const = default;
};

// The editor's key table: each key works with exactly its own modifiers (Ctrl stands for
// Command), no others held; the keypad flag (Num Lock) does not count. Nothing for keys
// outside the table.
std::optional<EditorKey> editorKeyFor(int key, Qt::KeyboardModifiers modifiers);

}  // namespace ui::editor
