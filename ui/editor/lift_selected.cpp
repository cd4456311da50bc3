/*
 * Deletes the selected segment through the store and puts a status message naming the segment only
 * when the store returns that name.
 */
#include "ui/editor/lift_selected.h"

#include "core/editor/storyboard_store.h"
#include "ui/l10n/app_localizations.h"

namespace ui::editor {

void liftSelectedWithStatus(core::StoryboardStore& store) {
  const auto name = store.liftSelected();
  if (!name) return;
  store.setStatus(l10n().benchDeletedStatus(QString::fromStdString(*name)).toStdString());
}

}  // namespace ui::editor
