/*
 * Shows whether the store's last project write failed, choosing text and colour together in sync.
 * sync runs at construction, on each store change through the binding, and on theme changes, so
 * the colour follows the palette.
 */
#include "ui/editor/autosave_note.h"

#include "ui/kit/appearance.h"
#include "ui/kit/styled_label.h"
#include "ui/l10n/app_localizations.h"

namespace ui::editor::detail {

AutosaveNote::AutosaveNote(std::shared_ptr<core::StoryboardStore> store, QWidget* parent)
    : ElidedLabel(QString(), parent), store_(std::move(store)) {
  sync();
  followThemeChanges(*this, [this] { sync(); });
}

void AutosaveNote::sync() {
  const bool failed = store_->lastSaveFailed();
  const QString text = failed ? l10n().benchNotSaved() : l10n().benchAutosaved();
  if (this->text() != text) setText(text);
  const BrevantaTheme& theme = currentTheme();
  applyTextStyle(*this, theme.textStyle(11, 400, failed ? theme.editor.accent : theme.editor.ok));
}

}  // namespace ui::editor::detail
