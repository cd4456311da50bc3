/*
 * Draws one library take as a rounded, clickable card and fetches its first frame from the capture
 * channel. setEntry takes a new entry, rebuilds the meta and accessible texts, and places the play
 * button. requestThumbnail asks for the frame once per media file. The generation counter makes an
 * answer that arrives after the card has moved to another file be ignored. parts() lays out the
 * thumbnail, title row, badge and meta line. Painting and button placement both use it, so they
 * stay in step.
 */
#include "ui/library/library_card.h"

#include <algorithm>
#include <utility>

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include "base/clock.h"
#include "base/desktop_open.h"
#include "core/channels/capture_channel.h"
#include "core/library/library_store.h"
#include "ui/kit/appearance.h"
#include "ui/kit/async_action.h"
#include "ui/kit/covering_picture.h"
#include "ui/kit/guarded.h"
#include "ui/kit/pressable.h"
#include "ui/kit/state_layer.h"
#include "ui/kit/themed_icon_button.h"
#include "ui/l10n/app_localizations.h"
#include "ui/library/card_texts.h"

namespace ui::library::detail {

namespace {

constexpr qreal kRadius = 10;
constexpr qreal kPaddingX = 10;
constexpr qreal kPaddingY = 7;
// A compact icon button: a 16-point glyph in a box of 26 points less the compact density.
constexpr int kPlaySide = 18;
constexpr qreal kPlayGlyph = 16;
const QColor kBadgeText = QColor::fromRgba(0xFF2E7D32);
const QColor kBadgeBackground = QColor::fromRgba(0x1F4CAF50);
constexpr qreal kBadgeRadius = 3;
constexpr qreal kBadgePaddingX = 5;
constexpr qreal kBadgePaddingY = 1;

TextStyle titleStyle() {
  const BrevantaTheme& theme = currentTheme();
  return theme.textStyle(theme.typeScale.bodyMedium);
}

TextStyle metaStyle() {
  const BrevantaTheme& theme = currentTheme();
  TextStyle style = theme.textStyle(theme.typeScale.bodySmall);
  style.color = theme.scheme.outline;
  return style;
}

QFont badgeFont() { return fontOf(currentTheme().fontFamilies, 8.5, 700, 0.5); }

}  // namespace

// Where each part of the card lies, from the bottom up: the meta line, the title row, and
// the thumbnail filling what is left.
struct LibraryCard::Parts {
  QRectF thumbnail;
  QRectF title;
  QRectF play;
  QRectF badge;  // empty unless exported
  QRectF meta;
};

LibraryCard::LibraryCard(std::shared_ptr<core::CaptureChannel> capture, QWidget* parent)
    : QAbstractButton(parent), capture_(std::move(capture)) {
  makePressable(*this);
  play_ = new ThemedIconButton(MaterialIcon::playArrow, IconButtonVariant::standard, this);
  play_->setGlyphSize(kPlayGlyph);
  play_->setFixedSize(kPlaySide, kPlaySide);
  play_->setToolTip(l10n().playOriginalTooltip());
  play_->setAccessibleName(l10n().playOriginalTooltip());
  // The play button is a child widget, so pressing it opens the media without becoming a click on
  // the card itself.
  connect(play_, &QAbstractButton::clicked, this, guarded([this](bool) {
            // The player's own window tells whether it opened; nothing waits for it.
            if (entry_) base::openWithDefaultApplication(entry_->mediaPath);
          }, "play take"));
}

void LibraryCard::setEntry(std::shared_ptr<const core::LibraryEntry> entry) {
  // The same pointer changes nothing, so a take still listed keeps its picture and its request
  // state.
  if (entry == entry_) return;
  // An entry with the same media path, such as one with a new title, keeps the picture and any
  // pending answer. Only a change of file, or a change to or from no entry, bumps the generation
  // and clears the picture and the request flag.
  const bool sameMedia = entry && entry_ && entry->mediaPath == entry_->mediaPath;
  entry_ = std::move(entry);
  if (!sameMedia) {
    ++generation_;
    picture_ = QPixmap();
    thumbnailRequested_ = false;
  }
  // An empty card paints nothing, because paintEvent returns early.
  if (!entry_) {
    meta_.clear();
    return;
  }
  const AppLocalizations& texts = l10n();
  const QString separator = QStringLiteral(" · ");
  // For example, 65 000 ms modified half an hour ago reads "1:05 · " plus the localized minutes
  // text, then " · " and the segment count.
  meta_ = fmt(entry_->durationMs) + separator +
          when(entry_->modified, base::systemClock().now(), texts) + separator +
          texts.segmentCount(entry_->keptCount);
  const QString title = QString::fromStdString(entry_->title);
  setAccessibleName(title);
  setAccessibleDescription(entry_->exported ? texts.publishedBadge() + separator + meta_ : meta_);
  // Whether the entry is exported moves the play button, and that can change without a resize, so
  // the button is placed here as well as in resizeEvent.
  play_->setGeometry(parts().play.toAlignedRect());
  update();
}

void LibraryCard::requestThumbnail() {
  // The flag is set before asking, so a card scrolled back into view does not ask twice for the
  // same file. It is cleared only by a change of file, so a failed request is not repeated for
  // that file.
  if (!entry_ || thumbnailRequested_) return;
  thumbnailRequested_ = true;
  // The generation is captured by value, so the callback can compare it with the card's current
  // one when the answer lands.
  auto then = [this, generation = generation_](engine::ByteBuffer png) {
    // The card has moved on to another take since it asked.
    if (generation != generation_) return;
    QPixmap picture;
    // Data that is not a valid PNG leaves the pixmap null, so hasPicture stays false.
    picture.loadFromData(png.data(), static_cast<uint>(png.size()), "PNG");
    picture_ = std::move(picture);
    update();
  };
  runAction(this, capture_->thumbnail(entry_->mediaPath, 0, kThumbnailWidth), std::move(then),
            "library thumbnail");
}

// The layout works from the bottom up. The meta line sits kPaddingY above the bottom edge. The row
// above it is as tall as the tallest of the title text, the play button and the badge. The
// thumbnail takes everything above that row, less another kPaddingY.
LibraryCard::Parts LibraryCard::parts() const {
  const QRectF box = rect();
  const qreal titleHeight = QFontMetricsF(titleStyle().font()).height();
  const qreal metaHeight = QFontMetricsF(metaStyle().font()).height();
  QSizeF badge;
  if (entry_ && entry_->exported) {
    const QFontMetricsF metrics(badgeFont());
    badge = QSizeF(metrics.horizontalAdvance(l10n().publishedBadge()) + 2 * kBadgePaddingX,
                   metrics.height() + 2 * kBadgePaddingY);
  }
  // With a title font under 18 points and no badge, the 18-point play button sets the row height.
  const qreal rowHeight = std::max({titleHeight, qreal(kPlaySide), badge.height()});
  const qreal metaTop = box.bottom() - kPaddingY - metaHeight;
  const qreal rowTop = metaTop - rowHeight;
  const qreal right = box.right() - kPaddingX;
  const auto centred = [&](qreal left, QSizeF size) {
    return QRectF(QPointF(left, rowTop + (rowHeight - size.height()) / 2), size);
  };
  Parts parts;
  parts.thumbnail = QRectF(box.topLeft(), QPointF(box.right(), rowTop - kPaddingY));
  // Without a badge its width is 0, so the play button moves right up to the padding edge.
  parts.badge = badge.isEmpty() ? QRectF() : centred(right - badge.width(), badge);
  parts.play = centred(right - badge.width() - kPlaySide, QSizeF(kPlaySide, kPlaySide));
  parts.title = QRectF(QPointF(box.left() + kPaddingX, rowTop),
                       QPointF(parts.play.left(), rowTop + rowHeight));
  parts.meta = QRectF(QPointF(box.left() + kPaddingX, metaTop), QPointF(right, box.bottom() - kPaddingY));
  return parts;
}

void LibraryCard::resizeEvent(QResizeEvent* event) {
  QAbstractButton::resizeEvent(event);
  play_->setGeometry(parts().play.toAlignedRect());
}

void LibraryCard::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // QAbstractButton already answers Space; Return and Enter are turned into the same animated
    // click here.
    animateClick();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void LibraryCard::paintEvent(QPaintEvent*) {
  if (!entry_) return;
  const BrevantaTheme& theme = currentTheme();
  const Parts at = parts();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Insetting by half a point keeps the 1-point border stroke inside the widget on whole pixels.
  const QRectF edge = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  shape.addRoundedRect(edge, kRadius, kRadius);
  // Clipping to the rounded shape trims the corners of the ink and the thumbnail.
  painter.setClipPath(shape);

  // The ink lies under the picture, as it does under any opaque content.
  if (const qreal layer = stateLayerOpacity(*this); layer > 0) {
    painter.fillRect(rect(), withOpacity(theme.scheme.onSurface, layer));
  }
  paintThumbnail(painter, at.thumbnail, picture_);

  const TextStyle title = titleStyle();
  painter.setFont(title.font());
  painter.setPen(title.color);
  painter.drawText(at.title, Qt::AlignLeft | Qt::AlignVCenter,
                   painter.fontMetrics().elidedText(QString::fromStdString(entry_->title),
                                                    Qt::ElideRight, int(at.title.width())));
  if (!at.badge.isEmpty()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBadgeBackground);
    painter.drawRoundedRect(at.badge, kBadgeRadius, kBadgeRadius);
    painter.setFont(badgeFont());
    painter.setPen(kBadgeText);
    painter.drawText(at.badge, Qt::AlignCenter, l10n().publishedBadge());
  }
  const TextStyle meta = metaStyle();
  painter.setFont(meta.font());
  painter.setPen(meta.color);
  painter.drawText(at.meta, Qt::AlignLeft | Qt::AlignVCenter,
                   painter.fontMetrics().elidedText(meta_, Qt::ElideRight, int(at.meta.width())));

  // The clip is dropped so that the border's stroke, centred on the rounded edge, is drawn whole
  // rather than half cut away.
  painter.setClipping(false);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(theme.divider.color, 1));
  painter.drawRoundedRect(edge, kRadius, kRadius);
}

}  // namespace ui::library::detail
