#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <QColor>

#include "core/editor/look_settings.h"

namespace core {
class StoryboardStore;
}

namespace ui::editor::detail {

// The take's look as the editor shows it: the defaults when the stored look cannot be read
// (the export reports that failure; the editor stays usable and a change writes a good one).
core::LookSettings shownLook(const core::StoryboardStore& store);

// The grounds a look can put around the picture, by the look's `ground`: none, then the
// three fixed colours. They do not follow the light or dark palette.
const std::array<std::optional<QColor>, 4>& grounds();

// How the preview frames its picture for a look, at preview scale: the export's padding at
// a quarter and its corner radius at half. Unframed (no ground) the picture fills its box.
struct PreviewFraming {
  std::optional<QColor> ground;  // the box's fill around the picture; none when unframed
  qreal insetPx = 0;             // on every side, logical pixels
  qreal radiusPx = 0;            // of the picture's corners

  bool operator==(const PreviewFraming&) const = default;
};

// A stored ground outside 0..3 is clamped into it (so -1 is unframed and 5 the dark ground).
PreviewFraming previewFraming(const core::LookSettings& look);

}  // namespace ui::editor::detail
