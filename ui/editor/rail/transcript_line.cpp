/*
 * Measures and paints one transcript line: its start time in a monospaced column on the left and
 * the cue's text wrapped in the width beside it. `sizeHint` and `paint` lay the text out with the
 * same font, width and line height, so the painted paragraph fits the height the row asked for.
 * The width comes from `rowWidthOf`, so it stays the same when the scroll bar appears.
 * `transcriptLineState` turns a line's mapped start, the playhead and the selection into the flags
 * the painter reads.
 */
#include "ui/editor/rail/transcript_line.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include "core/model/sidecar.h"
#include "ui/editor/rail/row_width.h"
#include "ui/editor/time_format.h"
#include "ui/kit/appearance.h"
#include "ui/kit/paragraph.h"

namespace ui::editor::detail {

namespace {

constexpr qreal kSidePadding = 16;
constexpr qreal kListTopPadding = 14;
constexpr qreal kLinePadding = 5;
constexpr qreal kTimeColumn = 26;
constexpr qreal kTimeGap = 9;
// The selected line's fill is the accent at 9% opacity over the line box.
constexpr qreal kSelectedOpacity = 0.09;
// A cut line's colours; fixed in both palettes.
constexpr QRgb kCutTime = 0xFFB3776B;
constexpr QRgb kCutText = 0xFF9A9488;

TextStyle timeStyle() {
  const EditorPalette& palette = editorPalette();
  return palette.mono(10, palette.inkSoft);
}

TextStyle textStyle() { return editorPalette().serif(13.5, std::nullopt, 1.65); }

// The time column: 26 pixels, or the width of five monospaced figures where the font is wider.
qreal timeColumn(const QFontMetricsF& time) {
  // For example, if "00:00" measures 30 pixels the column is 30; if it measures 24 the column
  // stays 26.
  return std::max(kTimeColumn, time.horizontalAdvance(QStringLiteral("00:00")));
}

// The line's box within the row: the list's side padding, and its top padding on the first.
QRectF lineBox(const QRect& row, int index) {
  // For example, a first row 50 high at y = 0 gives a box from y = 14 to 50, so the first row's
  // height includes those 14 pixels.
  return QRectF(row).adjusted(kSidePadding, index == 0 ? kListTopPadding : 0, -kSidePadding, 0);
}

}  // namespace

TranscriptLineState transcriptLineState(std::optional<std::int64_t> outputMs,
                                        std::int64_t playheadMs, bool selected) {
  const bool cut = !outputMs;
  // `near` takes the distance on either side of the playhead, with the bound itself included. A
  // cut line has no output time and is never near.
  return {.cut = cut,
          .near = !cut && std::abs(*outputMs - playheadMs) <= kNearMs,
          .selected = selected};
}

TranscriptLineDelegate::TranscriptLineDelegate(LineAt lineAt, QAbstractItemView* view)
    : QStyledItemDelegate(view), lineAt_(std::move(lineAt)), view_(view) {}

qreal TranscriptLineDelegate::textWidth(const QFontMetricsF& time) const {
  // For example, a row width of 256 with the 26-pixel column leaves 256 − 32 − 26 − 9 = 189 for
  // the text.
  return rowWidthOf(*view_) - 2 * kSidePadding - timeColumn(time) - kTimeGap;
}

QSize TranscriptLineDelegate::sizeHint(const QStyleOptionViewItem&,
                                       const QModelIndex& index) const {
  const Line line = lineAt_(index.row());
  // A row that no longer exists takes no room.
  if (line.cue == nullptr) return {};
  const TextStyle text = textStyle();
  const QFontMetricsF time(timeStyle().font());
  QTextLayout layout(QString::fromStdString(line.cue->text), text.font());
  const qreal textHeight = layOutParagraph(layout, textWidth(time), lineHeightOf(text));
  // `lineBox` on an empty rect is used only for its top: 14 for the first row, 0 for the others.
  const qreal top = lineBox(QRect(), index.row()).top();
  // For example, a second row whose text measures 44.55 high against a shorter time gives 0 + 5 +
  // 44.55 + 5 = 54.55, rounded up to 55.
  const qreal height = top + kLinePadding + std::max(time.height(), textHeight) + kLinePadding;
  // The row is as wide as the viewport, while the text keeps to `rowWidthOf`'s narrower width.
  return {view_->viewport()->width(), static_cast<int>(std::ceil(height))};
}

void TranscriptLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
  const Line line = lineAt_(index.row());
  if (line.cue == nullptr) return;
  const EditorPalette& palette = editorPalette();
  const TranscriptLineState& state = line.state;
  const QRectF box = lineBox(option.rect, index.row());
  // A selected line takes the accent fill even when it is near the playhead.
  if (state.selected) {
    painter->fillRect(box, withOpacity(palette.accent, kSelectedOpacity));
  } else if (state.near) {
    painter->fillRect(box, palette.panel);
  }
  const QRectF content = box.adjusted(0, kLinePadding, 0, -kLinePadding);

  const TextStyle time = timeStyle();
  const QFontMetricsF timeMetrics(time.font());
  painter->setFont(time.font());
  painter->setPen(state.cut ? QColor::fromRgba(kCutTime) : time.color);
  // The baseline is placed at the ascent, so the time's glyphs start at the content's top, level
  // with the text's first line.
  painter->drawText(QPointF(content.left(), content.top() + timeMetrics.ascent()),
                    tc(line.cue->startMs));

  const TextStyle text = textStyle();
  QFont font = text.font();
  // Strike-out does not change the font's metrics, so the cut line still fits the height sizeHint
  // measured without it.
  font.setStrikeOut(state.cut);
  const qreal textLeft = timeColumn(timeMetrics) + kTimeGap;
  QTextLayout layout(QString::fromStdString(line.cue->text), font);
  // Laid out again with the same width and line height as in sizeHint, so the wrapping matches the
  // measured height.
  layOutParagraph(layout, textWidth(timeMetrics), lineHeightOf(text));
  painter->setPen(state.cut ? QColor::fromRgba(kCutText) : text.color);
  layout.draw(painter, QPointF(content.left() + textLeft, content.top()));
}

}  // namespace ui::editor::detail
