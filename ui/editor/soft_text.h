#pragma once

#include <optional>

#include "ui/kit/appearance.h"

namespace ui::editor::detail {

// The editor's captions and notes: the interface's font in the palette's soft ink, at `size`
// logical pixels, with `lineHeight` × the size per line when given.
inline TextStyle softText(qreal size, std::optional<qreal> lineHeight = std::nullopt) {
  TextStyle style = currentTheme().textStyle(size, 400, editorPalette().inkSoft);
  style.height = lineHeight;
  return style;
}

}  // namespace ui::editor::detail
