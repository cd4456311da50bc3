/*
 * Builds the heading as one horizontal row of the title, the hint and, pushed right by a stretch,
 * the status. Fonts and colours come from the current theme and are set again on theme and style
 * changes. Each time, the bottom margins are recomputed so the three bottom-aligned labels share a
 * baseline.
 */
#include "ui/editor/reel/reel_heading.h"

#include <algorithm>
#include <initializer_list>

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

#include "ui/kit/appearance.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/styled_label.h"
#include "ui/l10n/app_localizations.h"

namespace ui::editor::detail {

namespace {

constexpr int kTitleGap = 10;
constexpr int kBottomPadding = 9;

}  // namespace

ReelHeading::ReelHeading(QWidget* parent)
    : QWidget(parent), title_(new QLabel), hint_(new ElidedLabel), status_(new QLabel) {
  const AppLocalizations& texts = l10n();
  title_->setTextFormat(Qt::PlainText);
  // The localised title is shown uppercased, as plain text.
  title_->setText(texts.benchTheReel().toUpper());
  hint_->setText(texts.benchReelHint());
  status_->setTextFormat(Qt::PlainText);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, kBottomPadding);
  row->setSpacing(0);
  row->addWidget(title_, 0, Qt::AlignBottom);
  row->addSpacing(kTitleGap);
  row->addWidget(hint_, 0, Qt::AlignBottom);
  row->addStretch(1);
  row->addWidget(status_, 0, Qt::AlignBottom);
  applyStyle();
  // Theme switches restyle the row through the same path as construction.
  followThemeChanges(*this, [this] { applyStyle(); });
}

void ReelHeading::setStatus(const QString& status) {
  // The reel calls this on every sync, so an unchanged status leaves the label untouched.
  if (status != status_->text()) status_->setText(status);
}

QString ReelHeading::status() const { return status_->text(); }

void ReelHeading::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Fonts, colours and baseline margins are set again after any style change.
  if (event->type() == QEvent::StyleChange) applyStyle();
}

void ReelHeading::applyStyle() {
  const BrevantaTheme& theme = currentTheme();
  const EditorPalette& palette = theme.editor;
  applyTextStyle(*title_, palette.eyebrow());
  applyTextStyle(*hint_, theme.textStyle(11, 400, palette.inkFaint));
  applyTextStyle(*status_, theme.textStyle(11, 400, palette.inkSoft));
  // Bottom-aligned labels share a baseline once each is lifted by what its font descends
  // less than the deepest one.
  const std::initializer_list<QLabel*> labels{title_, hint_, status_};
  int deepest = 0;
  for (QLabel* label : labels) deepest = std::max(deepest, QFontMetrics(label->font()).descent());
  for (QLabel* label : labels) {
    // Example: with descents of 3, 5 and 4, the margins are 2, 0 and 1, which lifts the shallower
    // labels onto the deepest one's baseline.
    label->setContentsMargins(0, 0, 0, deepest - QFontMetrics(label->font()).descent());
  }
}

}  // namespace ui::editor::detail
