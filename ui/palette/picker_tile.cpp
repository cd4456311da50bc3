/*
 * Draws one capture source as a clickable tile: a clipped thumbnail under a state tint and an
 * outline, with the label elided on one line below it. The thumbnail is fetched lazily. The first
 * paint queues `fetchThumbnail`, which asks the store, stores the picture `thumbnailPicture` makes
 * of the result, and repaints. `requested_` makes sure this happens only once per tile.
 */
#include "ui/palette/picker_tile.h"

#include <QMetaObject>
#include <QPainter>
#include <QPainterPath>

#include "core/recorder/recorder_store.h"
#include "ui/kit/appearance.h"
#include "ui/kit/async_action.h"
#include "ui/kit/state_layer.h"
#include "ui/palette/palette_texts.h"
#include "ui/palette/source_thumbnail.h"

namespace ui::palette::detail {
namespace {

constexpr qreal kRadius = 8;
constexpr qreal kLabelGap = 4;

TextStyle labelStyle() {
  const BrevantaTheme& theme = currentTheme();
  return theme.textStyle(theme.typeScale.bodySmall);
}

}  // namespace

PickerTile::PickerTile(std::shared_ptr<core::RecorderStore> store, core::CaptureSource source,
                       QWidget* parent)
    : QAbstractButton(parent), store_(std::move(store)), source_(std::move(source)) {
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  // `sourceLabel` supplies both the accessible name and the tooltip, falling back to an em dash.
  setAccessibleName(sourceLabel(source_));
  setToolTip(sourceLabel(source_));
}

void PickerTile::fetchThumbnail() {
  ui::runAction(
      this, store_->sourceThumb(source_),
      [this](std::optional<engine::ByteBuffer> png) {
        // Called for the one reply to the single request; replacing the picture and repainting
        // shows it.
        picture_ = thumbnailPicture(png);
        update();
      },
      "source thumbnail");
}

void PickerTile::paintEvent(QPaintEvent*) {
  if (!requested_) {
    requested_ = true;
    // Not from inside the paint: a cached thumbnail would come back at once.
    QMetaObject::invokeMethod(this, [this] { fetchThumbnail(); }, Qt::QueuedConnection);
  }
  const BrevantaTheme& theme = currentTheme();
  const TextStyle label = labelStyle();
  const QFontMetricsF metrics(label.font());
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);

  // The box takes the full width, and the height minus the label line and the gap. It is then
  // inset by half a pixel so the 1-pixel outline lands on pixel centres. For example, a 120×100
  // tile with a 16-pixel line gets a box from 0.5 to 119.5 across and 0.5 to 79.5 down.
  const QRectF box = QRectF(0, 0, width(), height() - kLabelGap - metrics.height())
                         .adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  shape.addRoundedRect(box, kRadius, kRadius);
  // The save and restore keep the clip to the thumbnail and its tint, so the outline and the label
  // are drawn unclipped.
  painter.save();
  painter.setClipPath(shape);
  paintThumbnail(painter, box, picture_);
  // A positive opacity from `stateLayerOpacity` tints the box with the on-surface colour; zero
  // leaves it untouched.
  if (const qreal layer = stateLayerOpacity(*this); layer > 0) {
    painter.fillRect(box, withOpacity(theme.scheme.onSurface, layer));
  }
  painter.restore();
  painter.setPen(QPen(theme.divider.color, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(shape);

  // The label line starts `kLabelGap` below the box, is as tall as the font's line, and is elided
  // at the right to the tile's width.
  const QRectF line(0, box.bottom() + kLabelGap, width(), metrics.height());
  painter.setFont(label.font());
  painter.setPen(label.color);
  painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                   metrics.elidedText(sourceLabel(source_), Qt::ElideRight,
                                      line.width()));
}

}  // namespace ui::palette::detail
