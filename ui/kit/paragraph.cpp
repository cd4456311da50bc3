/*
 * Lays out and paints wrapped plain text with QTextLayout, using an optional fixed line height
 * taken from a TextStyle. Paragraph asks its style function for the style and builds a fresh
 * layout for each height query, size hint and paint, so all three agree with the style in force.
 * heightForWidth decides the height, and sizeHint reports the width the text needs unwrapped.
 */
#include "ui/kit/paragraph.h"

#include <cmath>
#include <limits>
#include <utility>

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace ui {

qreal layOutParagraph(QTextLayout& layout, qreal width, std::optional<qreal> lineHeight) {
  QTextOption option = layout.textOption();
  // Only the wrap mode is overridden. The layout's other text options are kept.
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  const QFontMetricsF metrics(layout.font());
  const qreal glyphHeight = metrics.ascent() + metrics.descent();
  qreal y = 0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    // A negative width is treated as 0.
    line.setLineWidth(std::max<qreal>(width, 0));
    if (lineHeight) {
      // The extra space goes above and below the glyphs in the proportion of the font's
      // ascent to its descent.
      const qreal baseline = metrics.ascent() * *lineHeight / glyphHeight;
      // The line's ascent is subtracted so that its baseline lands at y + baseline.
      line.setPosition(QPointF(0, y + baseline - line.ascent()));
      y += *lineHeight;
    } else {
      line.setPosition(QPointF(0, y));
      y += line.height();
    }
  }
  layout.endLayout();
  return y;
}

std::optional<qreal> lineHeightOf(const TextStyle& style) {
  if (!style.height) return std::nullopt;
  // The style's height is a multiple of its size, for example 1.5 × 14 gives 21 px.
  return *style.height * style.size;
}

Paragraph::Paragraph(const QString& text, StyleOf style, QWidget* parent)
    : QLabel(parent), style_(std::move(style)) {
  setTextFormat(Qt::PlainText);
  setText(text);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void Paragraph::setStyle(StyleOf style) {
  style_ = std::move(style);
  updateGeometry();
  update();
}

int Paragraph::heightForWidth(int width) const {
  const TextStyle textStyle = style_();
  QTextLayout layout(text(), textStyle.font());
  return static_cast<int>(std::ceil(layOutParagraph(layout, width, lineHeightOf(textStyle))));
}

QSize Paragraph::sizeHint() const {
  const TextStyle textStyle = style_();
  QTextLayout layout(text(), textStyle.font());
  // A width of half the int maximum keeps any line from wrapping, so maximumWidth gives the
  // longest line's width.
  layOutParagraph(layout, std::numeric_limits<int>::max() / 2, lineHeightOf(textStyle));
  const int width = static_cast<int>(std::ceil(layout.maximumWidth()));
  // The height is laid out again at that unwrapped width.
  return {width, heightForWidth(width)};
}

QSize Paragraph::minimumSizeHint() const {
  // It wraps, so any width will do; its layout asks heightForWidth for the height.
  return {0, sizeHint().height()};
}

void Paragraph::paintEvent(QPaintEvent*) {
  const TextStyle textStyle = style_();
  QTextLayout layout(text(), textStyle.font());
  // Painting lays out at the widget's actual width, the same width heightForWidth is asked for.
  layOutParagraph(layout, width(), lineHeightOf(textStyle));
  QPainter painter(this);
  painter.setPen(textStyle.color);
  layout.draw(&painter, QPointF(0, 0));
}

}  // namespace ui
