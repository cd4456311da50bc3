#pragma once

#include <QString>

namespace core {
class StoryboardStore;
}

namespace ui {
class AppLocalizations;
}

namespace ui::editor::detail {

// The caption under the preview: the label of the kept segment under the playhead (its
// title, else "Segment N" for its place in the cut, counted from 1; empty when nothing is
// kept), " — ", and the playhead's time. The store must be loaded.
QString previewCaption(const core::StoryboardStore& store, const AppLocalizations& texts);

}  // namespace ui::editor::detail
