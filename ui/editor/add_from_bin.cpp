#include "ui/editor/add_from_bin.h"

#include "ui/l10n/app_localizations.h"

namespace ui::editor {

void addFromBinWithStatus(core::StoryboardStore& store, const core::BinSegment& item,
                          std::optional<std::int64_t> atIndex) {
  store.addFromBin(item, atIndex);
  // Every edit clears the error first and keeps its own failure there.
  if (store.error()) return;
  store.setStatus(l10n().benchAppendedStatus(QString::fromStdString(item.title)).toStdString());
}

}  // namespace ui::editor
