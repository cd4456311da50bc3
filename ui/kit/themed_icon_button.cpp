/*
 * Draws an icon button with round ends from the current theme's icon-button tokens. Its glyph size
 * is either set through setGlyphSize or taken from the theme's icon size, and sizeHint builds the
 * button around that glyph with 8 pixels of padding and a 40-pixel minimum, adjusted by the
 * theme's density. contentColour and containerColour choose colours from the enabled state, the
 * checked state and the variant. paintEvent draws the shape and glyph with them. A palette change
 * re-measures, since the theme's sizes may have changed.
 */
#include "ui/kit/themed_icon_button.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QPainter>

#include "ui/kit/appearance.h"
#include "ui/kit/pressable.h"
#include "ui/kit/state_layer.h"

namespace ui {
namespace {

// Padding and minimum size at standard density; the theme's density adjusts both in buttonSize.
constexpr QMarginsF kPadding(8, 8, 8, 8);
constexpr QSizeF kMinimumSize(40, 40);

}  // namespace

ThemedIconButton::ThemedIconButton(MaterialIcon icon, IconButtonVariant variant, QWidget* parent)
    : QAbstractButton(parent), icon_(icon), variant_(variant) {
  makePressable(*this);
  // A fixed policy makes layouts give the button exactly its sizeHint.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ThemedIconButton::setGlyph(MaterialIcon icon) {
  if (icon == icon_) return;
  icon_ = icon;
  update();
}

void ThemedIconButton::setGlyphSize(qreal size) {
  if (size == glyphSize_) return;
  glyphSize_ = size;
  // A new glyph size changes sizeHint, so the layout is told before the repaint.
  updateGeometry();
  update();
}

qreal ThemedIconButton::effectiveGlyphSize() const {
  // Any size not above 0, the default included, falls back to the theme's icon size.
  return glyphSize_ > 0 ? glyphSize_ : currentTheme().iconButton.iconSize;
}

QSize ThemedIconButton::sizeHint() const {
  const qreal glyph = effectiveGlyphSize();
  const QSizeF size =
      currentTheme().iconButton.density.buttonSize({glyph, glyph}, kPadding, kMinimumSize);
  // Each side is rounded up so a fractional density size never clips, e.g. 34.5 becomes 35.
  return {static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height()))};
}

QColor ThemedIconButton::contentColour() const {
  const BrevantaTheme& theme = currentTheme();
  // Disabled is checked first, so a disabled button that is checked still gets the faded colour.
  if (!isEnabled()) return withOpacity(theme.scheme.onSurface, kDisabledContentOpacity);
  if (isChecked()) {
    return variant_ == IconButtonVariant::outlined ? theme.scheme.onInverseSurface
                                                   : theme.scheme.primary;
  }
  return theme.iconButton.foreground;
}

QColor ThemedIconButton::containerColour() const {
  const BrevantaTheme& theme = currentTheme();
  QColor base = Qt::transparent;
  // Only a checked outlined button gets a filled container; a checked standard button shows its
  // primary glyph on a transparent base.
  if (isChecked() && variant_ == IconButtonVariant::outlined) {
    base = isEnabled() ? theme.scheme.inverseSurface
                       : withOpacity(theme.scheme.onSurface, kDisabledContainerOpacity);
  }
  return overlay(base, contentColour(), stateLayerOpacity(*this));
}

void ThemedIconButton::paintEvent(QPaintEvent*) {
  const BrevantaTheme& theme = currentTheme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  // The outline is drawn only on an unchecked outlined button; once checked, the filled container
  // replaces it.
  const bool outline = variant_ == IconButtonVariant::outlined && !isChecked();
  const QColor side = isEnabled() ? theme.scheme.outline
                                  : withOpacity(theme.scheme.onSurface, kDisabledContainerOpacity);
  painter.setPen(outline ? QPen(side, 1) : Qt::NoPen);
  painter.setBrush(containerColour());
  // Half the shorter side as radius gives round ends, and a full circle when the button is square.
  const qreal radius = std::min(shape.width(), shape.height()) / 2;
  painter.drawRoundedRect(shape, radius, radius);
  paintMaterialIcon(painter, rect(), icon_, effectiveGlyphSize(), contentColour());
}

void ThemedIconButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) updateGeometry();
  QAbstractButton::changeEvent(event);
}

}  // namespace ui
