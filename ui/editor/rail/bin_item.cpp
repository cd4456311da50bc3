/*
 * Paints bin rows and their thumbnails. BinItem lays each row out as a 16:9 thumbnail as wide as
 * the row, then a title row with the title on the left and the length on the right, then the label
 * row, with kPaddingY above and below. sizeHint and paint use the same measures. The width comes
 * from rowWidthOf on the view, not from the option's rectangle. The row's segment, thumbnail and
 * pressed state come from the itemAt callback. paintBinThumbnail is shared with the column's drag
 * image.
 */
#include "ui/editor/rail/bin_item.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QPainter>

#include "core/editor/storyboard_store.h"
#include "ui/editor/rail/row_width.h"
#include "ui/editor/soft_text.h"
#include "ui/editor/time_format.h"
#include "ui/kit/appearance.h"
#include "ui/kit/state_layer.h"

namespace ui::editor::detail {

namespace {

constexpr qreal kPaddingY = 11;
constexpr qreal kTitleGap = 6;
constexpr qreal kLabelGap = 1;
constexpr qreal kBorderOpacity = 0.14;

TextStyle titleStyle() { return editorPalette().serif(11.5); }

TextStyle lengthStyle() {
  const EditorPalette& palette = editorPalette();
  return palette.mono(10.5, palette.inkSoft);
}

// The title row is as tall as the taller of its two fonts, so neither text is clipped.
qreal titleRowHeight() {
  return std::max(QFontMetricsF(titleStyle().font()).height(),
                  QFontMetricsF(lengthStyle().font()).height());
}

qreal labelHeight() { return QFontMetricsF(softText(10.5).font()).height(); }

void drawElided(QPainter& painter, const QRectF& box, const QString& text, const TextStyle& style,
                Qt::Alignment alignment = Qt::AlignLeft) {
  const QFont font = style.font();
  painter.setFont(font);
  painter.setPen(style.color);
  // The text is elided on the right to the box's width and kept on one line.
  painter.drawText(box, alignment | Qt::AlignVCenter | Qt::TextSingleLine,
                   QFontMetricsF(font).elidedText(text, Qt::ElideRight, box.width()));
}

}  // namespace

void paintBinThumbnail(QPainter& painter, const QRectF& box, const QImage& thumbnail) {
  const EditorPalette& palette = editorPalette();
  const QRectF inside = box.adjusted(1, 1, -1, -1);
  // A missing or failed thumbnail is drawn as the blank fill.
  if (thumbnail.isNull()) {
    painter.fillRect(inside, palette.thumbBlank);
  } else {
    // Cover: the image's middle part that has the box's proportions.
    QSizeF source = inside.size();
    // Cover crop, e.g. a 160×90 box over a 640×480 image: scaling 160×90 to fit in 640×480 gives
    // 640×360, centred at y 60 to 420, and that part fills the box.
    source.scale(thumbnail.size(), Qt::KeepAspectRatio);
    QRectF crop(QPointF(), source);
    crop.moveCenter(QRectF(thumbnail.rect()).center());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(inside, thumbnail, crop);
    painter.restore();
  }
  painter.setPen(QPen(withOpacity(palette.ink, kBorderOpacity), 1));
  painter.setBrush(Qt::NoBrush);
  // The border is drawn last so it lies over the image's edge; the half-pixel inset puts the
  // one-pixel line on whole pixels.
  painter.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
}

BinItem::BinItem(ItemAt itemAt, QAbstractItemView* view)
    : QStyledItemDelegate(view), itemAt_(std::move(itemAt)), view_(view) {}

QSize BinItem::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  const int width = rowWidthOf(*view_);
  // Example: a row width of 160 gives a 90 px thumbnail, and a height of 11 + 90 + 6 + title row +
  // 1 + label + 11, rounded up.
  const qreal height = kPaddingY + width * 9.0 / 16.0 + kTitleGap + titleRowHeight() +
                       kLabelGap + labelHeight() + kPaddingY;
  return {width, static_cast<int>(std::ceil(height))};
}

void BinItem::paint(QPainter* painter, const QStyleOptionViewItem& option,
                    const QModelIndex& index) const {
  const Item item = itemAt_(index.row());
  // A row with no segment paints nothing.
  if (item.segment == nullptr) return;
  const EditorPalette& palette = editorPalette();
  // The item keeps the width it has with the scroll bar shown.
  const qreal width = rowWidthOf(*view_);
  const QRectF row(option.rect.left(), option.rect.top(), width, option.rect.height());
  painter->save();
  const bool hovered = option.state & QStyle::State_MouseOver;
  if (item.pressed || hovered) {
    // A pressed row takes the press layer even while hovered.
    painter->fillRect(row, withOpacity(palette.ink, item.pressed ? kPressLayerOpacity
                                                                 : kHoverLayerOpacity));
  }
  // A one-pixel rule along the row's bottom edge.
  painter->fillRect(QRectF(row.left(), row.bottom() - 1, row.width(), 1), palette.rule);

  const QRectF thumbnail(row.left(), row.top() + kPaddingY, width, width * 9.0 / 16.0);
  paintBinThumbnail(*painter, thumbnail, item.thumbnail);

  const core::BinSegment& segment = *item.segment;
  const TextStyle length = lengthStyle();
  const QString lengthText = tc(segment.outMs - segment.inMs);
  const qreal lengthWidth = QFontMetricsF(length.font()).horizontalAdvance(lengthText);
  const QRectF titleRow(row.left(), thumbnail.bottom() + kTitleGap, width, titleRowHeight());
  // The title's box is shortened by the length's width plus a gap, so a long title elides before
  // it reaches the length.
  drawElided(*painter, titleRow.adjusted(0, 0, -(lengthWidth + kTitleGap), 0),
             QString::fromStdString(segment.title), titleStyle());
  drawElided(*painter, titleRow, lengthText, length, Qt::AlignRight);
  const QRectF labelRow(row.left(), titleRow.bottom() + kLabelGap, width, labelHeight());
  drawElided(*painter, labelRow, QString::fromStdString(segment.label), softText(10.5));
  painter->restore();
}

}  // namespace ui::editor::detail
