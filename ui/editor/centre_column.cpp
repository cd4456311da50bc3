/*
 * Lays out the editor's middle column and keeps the error label out of the layout, placing it by
 * hand over the column's foot. sync shows or hides the label from the store's error.
 * placeErrorLine works out its rectangle again when the text, the column's size or the covered
 * sides change.
 */
#include "ui/editor/centre_column.h"

#include <algorithm>
#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/editor/storyboard_store.h"
#include "ui/editor/preview/look_panel.h"
#include "ui/editor/preview/preview_and_transport.h"
#include "ui/editor/reel/the_reel.h"
#include "ui/kit/appearance.h"
#include "ui/kit/styled_label.h"
#include "ui/l10n/app_localizations.h"
#include "ui/l10n/user_message_text.h"

namespace ui::editor::detail {

CentreColumn::CentreColumn(std::shared_ptr<core::StoryboardStore> store,
                           engine::PlatformViewRegistry& views, QWidget* parent)
    : QWidget(parent), store_(std::move(store)), views_(views) {
  buildLayout();
  sync();
}

void CentreColumn::buildLayout() {
  previewRow_ = new QHBoxLayout;
  previewRow_->setContentsMargins(22, 22, 26, 0);
  previewRow_->setSpacing(0);
  previewRow_->addWidget(new PreviewAndTransport(store_, views_, this), 1);
  lookGap_ = new QWidget;
  lookGap_->setFixedWidth(22);
  previewRow_->addWidget(lookGap_);
  lookPanel_ = new LookPanel(store_, this);
  previewRow_->addWidget(lookPanel_, 0, Qt::AlignTop);

  reelSlot_ = new QVBoxLayout;
  reelSlot_->setContentsMargins(26, 24, 26, 22);
  reelSlot_->addWidget(new TheReel(store_, this));

  // Parented to the column but never added to a layout, so only placeErrorLine sets its geometry
  // and it shifts nothing else.
  error_ = styledLabel({}, [] { return currentTheme().textStyle(12, 400, editorPalette().accent); },
                       this);
  error_->setAlignment(Qt::AlignHCenter);
  error_->setWordWrap(true);
  error_->setContentsMargins(0, 0, 0, 6);
  // A long error that wraps lies over the waveform; the paper keeps it readable.
  const auto onPaper = [label = error_] {
    QPalette paper = label->palette();
    paper.setColor(QPalette::Window, editorPalette().paper);
    label->setPalette(paper);
  };
  onPaper();
  followThemeChanges(*error_, onPaper);
  // Without auto-fill the Window colour set by onPaper would not be painted behind the text.
  error_->setAutoFillBackground(true);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addLayout(previewRow_, 1);
  column->addLayout(reelSlot_);
  // Runs only after lookGap_ and lookPanel_ exist; the look panel starts hidden.
  setShowLook(false);
}

void CentreColumn::setShowLook(bool showLook) {
  showLook_ = showLook;
  lookGap_->setVisible(showLook);
  lookPanel_->setVisible(showLook);
}

void CentreColumn::setCoveredSides(int left, int right) {
  if (left == coveredLeft_ && right == coveredRight_) return;
  coveredLeft_ = left;
  coveredRight_ = right;
  placeErrorLine();
}

void CentreColumn::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeErrorLine();
}

void CentreColumn::sync() {
  const auto& error = store_->error();
  error_->setVisible(error.has_value());
  if (!error) return;
  const QString text = localize(*error, l10n());
  // With the same text, the geometry from the last placement still fits, so nothing is placed
  // again.
  if (error_->text() == text) return;
  error_->setText(text);
  placeErrorLine();
}

void CentreColumn::placeErrorLine() {
  // Example: a 900-pixel column with 200 covered on the left and 0 on the right gives a 700-wide
  // line from x 200. The max keeps the width from going negative when drawers cover more than the
  // column.
  const int lineWidth = std::max(0, width() - coveredLeft_ - coveredRight_);
  const int lineHeight = error_->heightForWidth(lineWidth);
  error_->setGeometry(coveredLeft_, height() - lineHeight, lineWidth, lineHeight);
  // Raised so it paints over the reel beneath it.
  error_->raise();
}

}  // namespace ui::editor::detail
