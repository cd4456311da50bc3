#include "ui/editor/preview/preview_framing.h"

#include <algorithm>

#include "core/editor/storyboard_store.h"

namespace ui::editor::detail {

core::LookSettings shownLook(const core::StoryboardStore& store) {
  try {
    return store.look();
  } catch (const std::exception&) {
    // A stored value of the wrong type: every export fails with that text, which is where
    // the user learns of it; here the defaults keep the preview and the panel working.
    return {};
  }
}

const std::array<std::optional<QColor>, 4>& grounds() {
  static const std::array<std::optional<QColor>, 4> kGrounds = {
      std::nullopt, QColor::fromRgba(core::kGroundColors[0]),
      QColor::fromRgba(core::kGroundColors[1]), QColor::fromRgba(core::kGroundColors[2])};
  return kGrounds;
}

PreviewFraming previewFraming(const core::LookSettings& look) {
  const std::int64_t ground = std::clamp<std::int64_t>(look.ground, 0, grounds().size() - 1);
  if (!grounds()[ground]) return {};
  return {.ground = grounds()[ground],
          .insetPx = std::max<qreal>(0, static_cast<qreal>(look.paddingPx) / 4),
          .radiusPx = std::max<qreal>(0, static_cast<qreal>(look.cornerRadiusPx) / 2)};
}

}  // namespace ui::editor::detail
