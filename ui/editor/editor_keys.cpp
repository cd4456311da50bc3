/*
 * Maps key presses to editor actions by scanning a fixed table, matching the key and the exact
 * modifier set. The scan returns the first matching row, and each key and modifier pair appears
 * once, so the row order decides nothing.
 */
#include "ui/editor/editor_keys.h"

#include <array>

namespace ui::editor {
namespace {

struct Binding {
  int key;
  Qt::KeyboardModifiers modifiers;
  EditorKey action;
};

using enum EditorCommand;
constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;

const std::array kBindings{
    Binding{Qt::Key_Space, kNone, {togglePlay}},
    Binding{Qt::Key_L, kNone, {play}},
    Binding{Qt::Key_K, kNone, {pause}},
    Binding{Qt::Key_J, kNone, {step, -3000}},
    Binding{Qt::Key_I, kNone, {markIn}},
    Binding{Qt::Key_O, kNone, {markOut}},
    Binding{Qt::Key_X, kNone, {snipMarked}},
    Binding{Qt::Key_B, kNone, {split}},
    Binding{Qt::Key_Backspace, kNone, {lift}},
    Binding{Qt::Key_Z, Qt::ControlModifier, {undo}},
    Binding{Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, {redo}},
    Binding{Qt::Key_Left, kNone, {step, -33}},
    Binding{Qt::Key_Right, kNone, {step, 33}},
    Binding{Qt::Key_Left, Qt::ShiftModifier, {step, -1000}},
    Binding{Qt::Key_Right, Qt::ShiftModifier, {step, 1000}},
};

}  // namespace

std::optional<EditorKey> editorKeyFor(int key, Qt::KeyboardModifiers modifiers) {
  // Clearing the keypad bit lets number-pad arrows match. Any other extra modifier makes the
  // comparison fail, so Ctrl+Space finds nothing.
  const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
  for (const Binding& binding : kBindings) {
    if (binding.key == key && binding.modifiers == held) return binding.action;
  }
  return std::nullopt;
}

}  // namespace ui::editor
