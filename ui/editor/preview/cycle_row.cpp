/*
 * Draws a one-line button row with its label at the left, its value at the right and a hairline
 * below it. It also picks the next entry of a fixed value cycle. The size hint measures both texts
 * in the same styles that paintEvent uses, so the hint matches what is drawn. Owners call
 * nextInCycle on each click to step through, for example, kPaddingCycle.
 */
#include "ui/editor/preview/cycle_row.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

#include "ui/kit/appearance.h"
#include "ui/kit/pressable.h"
#include "ui/kit/state_layer.h"

namespace ui::editor::detail {

namespace {

// Padding below the content, inside the hairline, and the margin below the hairline.
constexpr int kPaddingBelow = 9;
constexpr int kMarginBelow = 9;

TextStyle labelStyle() { return currentTheme().textStyle(12, 400, editorPalette().ink); }

TextStyle valueStyle() {
  const EditorPalette& palette = editorPalette();
  return palette.mono(11, palette.inkSoft);
}

}  // namespace

std::int64_t nextInCycle(std::int64_t value, std::span<const std::int64_t> cycle) {
  const auto found = std::find(cycle.begin(), cycle.end(), value);
  // Both the last entry and an absent value wrap to the front. In {0, 16, 32, 64}, 64 gives 0 and
  // 10 gives 0. front() is why the cycle must not be empty.
  if (found == cycle.end() || found + 1 == cycle.end()) return cycle.front();
  return *(found + 1);
}

CycleRow::CycleRow(const QString& label, QWidget* parent) : QAbstractButton(parent) {
  setText(label);
  setAccessibleName(label);
  makePressable(*this);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CycleRow::setValue(const QString& value) {
  if (value == value_) return;
  value_ = value;
  setAccessibleDescription(value);
  update();
}

QSize CycleRow::sizeHint() const {
  const QFontMetricsF label(labelStyle().font());
  const QFontMetricsF value(valueStyle().font());
  const qreal content = std::max(label.height(), value.height());
  // Keeps a 12-pixel gap between label and value, so the width hint is both text advances plus 12.
  const qreal width = label.horizontalAdvance(text()) + 12 + value.horizontalAdvance(value_);
  return {static_cast<int>(std::ceil(width)),
          static_cast<int>(std::ceil(content)) + kPaddingBelow + kMarginBelow};
}

// The row can be squeezed to any width but always keeps its full height.
QSize CycleRow::minimumSizeHint() const { return {0, sizeHint().height()}; }

void CycleRow::paintEvent(QPaintEvent*) {
  const EditorPalette& palette = editorPalette();
  QPainter painter(this);
  // The box leaves out the bottom margin, so the hairline sits at the box's last pixel row. For a
  // height of 40, the box is 31 tall and the hairline is at y 30.
  const QRectF box(0, 0, width(), height() - kMarginBelow);
  // The ink response covers the row's box, hairline included.
  if (const qreal layer = stateLayerOpacity(*this); layer > 0) {
    painter.fillRect(box, withOpacity(palette.ink, layer));
  }
  painter.fillRect(QRectF(0, box.bottom() - 1, width(), 1), palette.rule);
  // The texts are centred vertically in the part of the box above the padding.
  const QRectF content = box.adjusted(0, 0, 0, -kPaddingBelow);
  const TextStyle label = labelStyle();
  painter.setFont(label.font());
  painter.setPen(label.color);
  painter.drawText(content, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
  const TextStyle value = valueStyle();
  painter.setFont(value.font());
  painter.setPen(value.color);
  painter.drawText(content, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, value_);
}

}  // namespace ui::editor::detail
