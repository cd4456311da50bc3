/*
 * Builds the caption text under the preview. segmentLabel finds the segment under the playhead and
 * names it by its title, or else by its place among the kept segments, counted from 1.
 * previewCaption joins that label and the playhead's formatted time with a dash.
 */
#include "ui/editor/preview/preview_caption.h"

#include <algorithm>

#include "core/editor/storyboard_store.h"
#include "ui/editor/time_format.h"
#include "ui/l10n/app_localizations.h"

namespace ui::editor::detail {

namespace {

QString segmentLabel(const core::StoryboardStore& store, const AppLocalizations& texts) {
  const auto position = store.locate(store.playheadMs());
  // With no segment at the playhead the label is empty, but the caption still carries the dash and
  // the time.
  if (!position) return {};
  const core::Segment& segment = position->segment;
  if (segment.title) return QString::fromStdString(*segment.title);
  const std::vector<core::Segment*> kept = store.kept();
  const auto found = std::find_if(kept.begin(), kept.end(), [&](const core::Segment* each) {
    return each->id == segment.id;
  });
  // The place is the distance from the start of the kept list plus one, so the third kept segment
  // gives segmentN(3).
  return texts.segmentN(found - kept.begin() + 1);
}

}  // namespace

QString previewCaption(const core::StoryboardStore& store, const AppLocalizations& texts) {
  return segmentLabel(store, texts) + QStringLiteral(" — ") + tc(store.playheadMs());
}

}  // namespace ui::editor::detail
