/*
 * A QAbstractButton that paints itself from the theme style picked by its variant. metrics selects
 * the style, which gives the label font and the size around the label and optional leading icon.
 * containerColour and contentColour derive the colours from the variant, the enabled state and the
 * hover or press layer. paintEvent fills the rounded shape and centres icon and label together.
 * Changes of variant, icon, palette or font ask the layout for a new size hint.
 */
#include "ui/kit/themed_button.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/kit/appearance.h"
#include "ui/kit/pressable.h"
#include "ui/kit/state_layer.h"

namespace ui {
namespace {

// The gap after the icon counts in sizeHint and in painting alike, so the centred content fits the
// hinted width.
constexpr qreal kIconGap = 8;

}  // namespace

ThemedButton::ThemedButton(ButtonVariant variant, const QString& text, QWidget* parent)
    : QAbstractButton(parent), variant_(variant) {
  setText(text);
  makePressable(*this);
  // The button keeps its hinted size, which depends on its label.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ThemedButton::setVariant(ButtonVariant variant) {
  if (variant == variant_) return;
  variant_ = variant;
  // A variant can have other metrics, so the size hint may change.
  updateGeometry();
  update();
}

void ThemedButton::setLeadingIcon(std::optional<MaterialIcon> icon, qreal size) {
  if (icon == leadingIcon_ && size == leadingIconSize_) return;
  leadingIcon_ = icon;
  leadingIconSize_ = size;
  updateGeometry();
  update();
}

const ButtonStyle& ThemedButton::metrics() const {
  const BrevantaTheme& theme = currentTheme();
  // Tonal buttons share the filled metrics. The return after the switch covers values outside the
  // enumerators.
  switch (variant_) {
    case ButtonVariant::text:
      return theme.textButton;
    case ButtonVariant::outlined:
      return theme.outlinedButton;
    case ButtonVariant::filled:
    case ButtonVariant::tonal:
      return theme.filledButton;
  }
  return theme.textButton;
}

QFont ThemedButton::labelFont() const {
  return fontOf(currentTheme().fontFamilies, metrics().textSize, metrics().weight);
}

QSize ThemedButton::sizeHint() const {
  const QFontMetricsF fontMetrics(labelFont());
  // With a 40 px label and a 16 px icon, the content is 40 + 16 + 8 = 64 px wide, and as tall as
  // the taller of the font and the icon.
  QSizeF content(fontMetrics.horizontalAdvance(text()), fontMetrics.height());
  if (leadingIcon_) {
    content.rwidth() += leadingIconSize_ + kIconGap;
    content.setHeight(std::max(content.height(), leadingIconSize_));
  }
  const QSizeF size = metrics().size(content);
  return {static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height()))};
}

QColor ThemedButton::containerColour() const {
  const ColorScheme& scheme = currentTheme().scheme;
  QColor base = Qt::transparent;
  if (variant_ == ButtonVariant::filled) base = scheme.primary;
  if (variant_ == ButtonVariant::tonal) base = scheme.secondaryContainer;
  // Text and outlined variants have a transparent base and so no container.
  const bool hasContainer = base.alpha() != 0;
  if (!isEnabled()) {
    // Disabled filled and tonal buttons show on-surface at 12 %; the others stay transparent.
    return hasContainer ? withOpacity(scheme.onSurface, kDisabledContainerOpacity) : base;
  }
  // The layer uses the content colour, so a hovered text button shows its primary colour at 0.08
  // over nothing.
  return overlay(base, contentColour(), stateLayerOpacity(*this));
}

QColor ThemedButton::contentColour() const {
  const ColorScheme& scheme = currentTheme().scheme;
  if (!isEnabled()) return withOpacity(scheme.onSurface, kDisabledContentOpacity);
  switch (variant_) {
    case ButtonVariant::filled:
      return scheme.onPrimary;
    case ButtonVariant::tonal:
      return scheme.onSecondaryContainer;
    case ButtonVariant::text:
    case ButtonVariant::outlined:
      return scheme.primary;
  }
  return scheme.primary;
}

void ThemedButton::paintEvent(QPaintEvent*) {
  const ButtonStyle& buttonStyle = metrics();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);

  // The side is drawn inside the shape's edge, so the outline never grows the button.
  const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(buttonStyle.outlined ? QPen(currentTheme().line, 1) : Qt::NoPen);
  painter.setBrush(containerColour());
  painter.drawRoundedRect(shape, buttonStyle.radius, buttonStyle.radius);

  const QFont font = labelFont();
  const QFontMetricsF fontMetrics(font);
  const qreal iconWidth = leadingIcon_ ? leadingIconSize_ + kIconGap : 0;
  const qreal contentWidth = iconWidth + fontMetrics.horizontalAdvance(text());
  // Icon and label are centred as one block. The label is then drawn left-aligned from x, so the
  // pair stays together. Content wider than the button gives a negative x.
  qreal x = (width() - contentWidth) / 2;
  const QColor content = contentColour();
  if (leadingIcon_) {
    // The icon's rectangle is as tall as the button, so the icon is centred vertically.
    paintMaterialIcon(painter, QRectF(x, 0, leadingIconSize_, height()), *leadingIcon_,
                      leadingIconSize_, content);
    x += iconWidth;
  }
  painter.setFont(font);
  painter.setPen(content);
  painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

void ThemedButton::changeEvent(QEvent* event) {
  // Either change may change the size hint, so the layout is asked to read it again.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
    updateGeometry();
  }
  QAbstractButton::changeEvent(event);
}

}  // namespace ui
