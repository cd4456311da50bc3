/*
 * Draws the selected-source button and keeps it in step with the store. sync compares the
 * selection's kind and id with what is shown. On a change it clears the picture and requests a new
 * thumbnail, and generation_ lets only the latest answer land. A click refreshes the store's
 * sources, then syncs again and opens the picker over the window. paintEvent puts a 16:9 area
 * above a line sized by lineHeight, the same height heightForWidth adds.
 */
#include "ui/palette/source_tile.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/recorder/recorder_store.h"
#include "ui/kit/appearance.h"
#include "ui/kit/async_action.h"
#include "ui/kit/guarded.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/pressable.h"
#include "ui/kit/state_layer.h"
#include "ui/l10n/app_localizations.h"
#include "ui/palette/palette_texts.h"
#include "ui/palette/source_picker.h"
#include "ui/palette/source_thumbnail.h"

namespace ui::palette::detail {
namespace {

constexpr qreal kRadius = 10;
constexpr qreal kIconSize = 16;
constexpr qreal kIconGap = 6;
constexpr int kLinePaddingX = 10;
constexpr int kLinePaddingY = 6;
constexpr int kMinimumWidth = 160;

TextStyle labelStyle() {
  const BrevantaTheme& theme = currentTheme();
  return theme.textStyle(theme.typeScale.bodySmall);
}

TextStyle changeStyle() {
  const BrevantaTheme& theme = currentTheme();
  return theme.textStyle(12, 600, theme.scheme.primary);
}

MaterialIcon kindIcon(const std::string& kind) {
  // Any other kind, including none, shows the display icon.
  return kind == "window" ? MaterialIcon::webAsset : MaterialIcon::desktopMac;
}

}  // namespace

SourceTile::SourceTile(std::shared_ptr<core::RecorderStore> store, QWidget* parent)
    : QAbstractButton(parent), store_(std::move(store)) {
  makePressable(*this);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  QObject::connect(this, &QAbstractButton::clicked, this,
                   guarded([this](bool) { openPicker(); }, "source picker"));
}

void SourceTile::sync() {
  const std::optional<core::CaptureSource>& source = store_->selectedSource();
  // Only kind and id are compared, so a source whose label changes under the same id keeps its
  // thumbnail and only gets a new description below.
  std::optional<std::pair<std::string, std::int64_t>> shown;
  if (source) shown.emplace(source->kind, source->id);
  if (shown != shownSource_) {
    shownSource_ = shown;
    picture_ = QPixmap();
    // The picture is cleared and the generation raised even when nothing is selected now, so a
    // late answer for the earlier source is not shown.
    ++generation_;  // an answer for the source shown before is dropped
    if (source) fetchThumbnail(*source);
    update();
  }
  // What a screen reader says: the visible "Change", then what is selected.
  if (const QString name = l10n().changeSource(); accessibleName() != name) {
    setAccessibleName(name);
  }
  const QString description =
      source ? sourceLabel(*source) : l10n().noSource();
  if (accessibleDescription() != description) {
    setAccessibleDescription(description);
    update();  // another region of the same display keeps its thumbnail but not its label
  }
}

void SourceTile::fetchThumbnail(const core::CaptureSource& source) {
  // The request keeps its own number, and any later sync or fetch raises generation_. With A then
  // B picked quickly, A's request holds 2 and B's holds 4, so A's late answer sees 4 and is
  // dropped.
  const std::uint64_t generation = ++generation_;
  ui::runAction(
      this, store_->sourceThumb(source),
      [this, generation](std::optional<engine::ByteBuffer> png) {
        if (generation != generation_) return;
        // A missing or undecodable PNG yields a null picture, which is stored and painted as it
        // is.
        picture_ = thumbnailPicture(png);
        update();
      },
      "source thumbnail");
}

void SourceTile::openPicker() {
  ui::runAction(
      this, store_->refreshSources(),
      [this] {
        // The palette may have given way to another body while the sources were listed.
        if (!isVisible()) return;
        // The listing dropped the store's thumbnails: the tile takes a fresh one too.
        shownSource_.reset();
        sync();
        // Opened over the top-level window so the picker centres on it rather than on the tile.
        showSourcePicker(store_, *window());
      },
      "source listing");
}

int SourceTile::lineHeight() const {
  const qreal text = std::max(QFontMetricsF(labelStyle().font()).height(),
                              QFontMetricsF(changeStyle().font()).height());
  // The taller of the icon and the two fonts, rounded up, plus padding above and below: text 17.3
  // high gives 18 + 12 = 30, and text 14 high lets the 16-point icon win for 28.
  return static_cast<int>(std::ceil(std::max(kIconSize, text))) + 2 * kLinePaddingY;
}

int SourceTile::heightForWidth(int width) const {
  // The 16:9 area plus the line: width 380 gives an area of 214 plus lineHeight.
  return static_cast<int>(std::lround(width * 9.0 / 16.0)) + lineHeight();
}

QSize SourceTile::sizeHint() const { return {380, heightForWidth(380)}; }

// Width 160 gives a 90-point area, the smallest size the tile asks for.
QSize SourceTile::minimumSizeHint() const { return {kMinimumWidth, heightForWidth(kMinimumWidth)}; }

void SourceTile::paintEvent(QPaintEvent*) {
  const BrevantaTheme& theme = currentTheme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  shape.addRoundedRect(bounds, kRadius, kRadius);
  // Clipped to the rounded shape so the thumbnail and the state layer keep the corners.
  painter.setClipPath(shape);

  // Rounded the same way as heightForWidth, so the line below fills exactly the height that is
  // left.
  const QRectF area(0, 0, width(), std::round(width() * 9.0 / 16.0));
  const std::optional<core::CaptureSource>& source = store_->selectedSource();
  if (source) {
    paintThumbnail(painter, area, picture_);
  } else {
    const TextStyle style = theme.textStyle(theme.typeScale.bodyMedium);
    painter.setFont(style.font());
    painter.setPen(style.color);
    painter.drawText(area, Qt::AlignCenter, l10n().noSource());
  }

  // From the area's bottom to the widget's bottom, inset by the line padding on every side.
  const QRectF line = QRectF(0, area.bottom(), width(), height() - area.height())
                          .adjusted(kLinePaddingX, kLinePaddingY, -kLinePaddingX, -kLinePaddingY);
  paintMaterialIcon(painter, QRectF(line.left(), line.top(), kIconSize, line.height()),
                    kindIcon(source ? source->kind : std::string()), kIconSize,
                    theme.scheme.outline);
  const TextStyle change = changeStyle();
  const QFontMetricsF changeMetrics(change.font());
  const QString changeText = l10n().changeSource();
  // Change is measured first so it keeps its full width at the right; the label gets what remains
  // and is elided to it.
  const qreal changeWidth = changeMetrics.horizontalAdvance(changeText);
  painter.setFont(change.font());
  painter.setPen(change.color);
  painter.drawText(QRectF(line.right() - changeWidth, line.top(), changeWidth, line.height()),
                   Qt::AlignRight | Qt::AlignVCenter, changeText);

  const TextStyle label = labelStyle();
  const qreal labelLeft = line.left() + kIconSize + kIconGap;
  const QRectF labelBox(labelLeft, line.top(), line.right() - changeWidth - labelLeft,
                        line.height());
  const QString labelText =
      source ? sourceLabel(*source) : QStringLiteral("—");
  painter.setFont(label.font());
  painter.setPen(label.color);
  painter.drawText(labelBox, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(label.font()).elidedText(labelText, Qt::ElideRight,
                                                          labelBox.width()));

  // The press and hover layer covers thumbnail and line but lies under the border.
  if (const qreal layer = stateLayerOpacity(*this); layer > 0) {
    painter.fillRect(rect(), withOpacity(theme.scheme.onSurface, layer));
  }
  // Clipping is turned off before the border so the clip path does not cut its 1-pixel stroke in
  // half.
  painter.setClipping(false);
  painter.setPen(QPen(theme.divider.color, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(shape);
}

void SourceTile::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
    // Fonts come from the theme, so a palette or font change can change lineHeight. updateGeometry
    // makes layouts ask heightForWidth again.
    updateGeometry();
  }
  if (event->type() == QEvent::EnabledChange) {
    // A pointing hand only while a click would act.
    setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
  }
  QAbstractButton::changeEvent(event);
}

}  // namespace ui::palette::detail
