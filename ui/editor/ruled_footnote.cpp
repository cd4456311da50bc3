/*
 * Builds the footnote as a vertical layout whose top margin is the padding and which holds one
 * Paragraph. The hairline is painted in the palette's rule colour.
 */
#include "ui/editor/ruled_footnote.h"

#include <utility>

#include <QPainter>
#include <QVBoxLayout>

#include "ui/kit/appearance.h"

namespace ui::editor::detail {

RuledFootnote::RuledFootnote(const QString& text, int paddingTop, Paragraph::StyleOf style,
                             QWidget* parent)
    : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, paddingTop, 0, 0);
  layout->addWidget(new Paragraph(text, std::move(style), this));
}

void RuledFootnote::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(QRectF(0, 0, width(), 1), editorPalette().rule);
}

}  // namespace ui::editor::detail
