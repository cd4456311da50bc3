/*
 * Lays out the editor's foot as one row: the key legends in a wrapping layout that takes the spare
 * width, and the autosave note at its own size. Paints the panel colour with a one-pixel rule
 * across the top. The legends report height for width, so a narrow bar grows by as many rows as
 * the wrapped legends need.
 */
#include "ui/editor/status_bar.h"

#include <QHBoxLayout>
#include <QPainter>

#include "ui/editor/autosave_note.h"
#include "ui/kit/appearance.h"
#include "ui/kit/key_cap.h"
#include "ui/kit/styled_label.h"
#include "ui/kit/wrap_layout.h"
#include "ui/l10n/app_localizations.h"

namespace ui::editor::detail {
namespace {

constexpr QMargins kPadding{16, 8, 16, 8};

// A key cap with its label beside it.
QWidget* legend(const QString& keys, const QString& label) {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(5);
  row->addWidget(new KeyCap(keys, KeyCapKind::statusBar), 0, Qt::AlignVCenter);
  row->addWidget(styledLabel(label, [] {
                   const BrevantaTheme& theme = currentTheme();
                   return theme.textStyle(11, 400, theme.editor.inkSoft);
                 }),
                 0, Qt::AlignVCenter);
  return box;
}

}  // namespace

StatusBar::StatusBar(std::shared_ptr<core::StoryboardStore> store, QWidget* parent)
    : QWidget(parent) {
  buildLayout(std::move(store));
}

void StatusBar::buildLayout(std::shared_ptr<core::StoryboardStore> store) {
  const AppLocalizations& texts = l10n();
  auto* legends = new QWidget;
  auto* wrap = new WrapLayout(16, 4, legends);
  wrap->addWidget(legend(QStringLiteral("space"), texts.benchKeyPlay()));
  wrap->addWidget(legend(QStringLiteral("J K L"), texts.benchKeyShuttle()));
  wrap->addWidget(legend(QStringLiteral("B"), texts.benchKeyCut()));
  wrap->addWidget(legend(QStringLiteral("⌫"), texts.benchKeyLift()));
  wrap->addWidget(legend(QStringLiteral("Ctrl+Z"), texts.benchKeyUndo()));
  QSizePolicy wrapping(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Lets the row ask the legends how tall they are for the width it gives them, so that wrapped
  // rows get room instead of one line's height.
  wrapping.setHeightForWidth(true);
  legends->setSizePolicy(wrapping);

  auto* autosaved = new AutosaveNote(std::move(store));

  auto* row = new QHBoxLayout(this);
  // The top line lies above the padding, not over it.
  row->setContentsMargins(kPadding + QMargins(0, 1, 0, 0));
  row->setSpacing(12);
  // Stretch 1 gives the legends all the spare width, while the note keeps its size.
  row->addWidget(legends, 1, Qt::AlignVCenter);
  row->addWidget(autosaved, 0, Qt::AlignVCenter);
}

void StatusBar::paintEvent(QPaintEvent*) {
  const EditorPalette& palette = editorPalette();
  QPainter painter(this);
  painter.fillRect(rect(), palette.panel);
  // The one-pixel rule sits in the row that the extra top margin keeps clear of the children.
  painter.fillRect(0, 0, width(), 1, palette.rule);
}

}  // namespace ui::editor::detail
