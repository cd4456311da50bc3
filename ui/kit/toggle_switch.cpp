#include "ui/kit/toggle_switch.h"

#include <cmath>

#include <QPainter>

#include "ui/kit/appearance.h"
#include "ui/kit/guarded.h"
#include "ui/kit/state_layer.h"

namespace ui {
namespace {

constexpr qreal kTrackWidth = 52;
constexpr qreal kTrackHeight = 32;
constexpr qreal kThumbOff = 16;
constexpr qreal kThumbOn = 24;
constexpr qreal kThumbPressed = 28;
constexpr int kAnimationMs = 150;

}  // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setEnabled(false);
  position_.setDuration(kAnimationMs);
  position_.setEasingCurve(QEasingCurve::OutCubic);
  position_.setStartValue(0.0);
  position_.setEndValue(0.0);
  QObject::connect(&position_, &QVariantAnimation::valueChanged, this, [this] { update(); });
  QObject::connect(this, &QAbstractButton::clicked, this, [this] {
    if (onChanged_) guarded(onChanged_, "switch")(!value_);
  });
}

void ToggleSwitch::setValue(bool value) {
  if (value == value_) return;
  value_ = value;
  position_.stop();
  position_.setStartValue(position_.currentValue());
  position_.setEndValue(value ? 1.0 : 0.0);
  if (isVisible()) {
    position_.start();
  } else {
    position_.setCurrentTime(kAnimationMs);
  }
  update();
}

void ToggleSwitch::setOnChanged(std::function<void(bool)> onChanged) {
  onChanged_ = std::move(onChanged);
  setEnabled(static_cast<bool>(onChanged_));
}

void ToggleSwitch::setScale(qreal scale) {
  if (scale == scale_) return;
  scale_ = scale;
  updateGeometry();
  update();
}

QSize ToggleSwitch::sizeHint() const {
  return {static_cast<int>(std::ceil(kTrackWidth * scale_)),
          static_cast<int>(std::ceil(kTrackHeight * scale_))};
}

QColor ToggleSwitch::trackColour() const {
  const SwitchStyle& style = currentTheme().switchStyle;
  if (!value_) return style.trackUnselected;
  return isEnabled() ? style.trackSelected
                     : withOpacity(style.trackSelected, kDisabledContentOpacity);
}

QColor ToggleSwitch::thumbColour() const {
  const BrevantaTheme& theme = currentTheme();
  // A white thumb on the pale track of a disabled switch that is off all but disappears,
  // in the light theme above all; a faint ink one stays legible.
  if (!isEnabled() && !value_) return withOpacity(theme.scheme.onSurface, kDisabledContentOpacity);
  return theme.switchStyle.thumb;
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(scale_, scale_);

  const qreal radius = kTrackHeight / 2;
  painter.setPen(Qt::NoPen);
  painter.setBrush(trackColour());
  painter.drawRoundedRect(QRectF(0, 0, kTrackWidth, kTrackHeight), radius, radius);

  const qreal position = position_.currentValue().toDouble();
  const qreal centreX = radius + position * (kTrackWidth - 2 * radius);
  const QPointF centre(centreX, radius);
  const qreal layer = stateLayerOpacity(*this);
  if (layer > 0) {
    // The hover and press layer is a circle around the thumb, clipped to the widget.
    painter.setBrush(withOpacity(
        value_ ? currentTheme().switchStyle.trackSelected : currentTheme().scheme.onSurface,
        layer));
    painter.drawEllipse(centre, radius, radius);
  }
  const qreal diameter = isDown() ? kThumbPressed : kThumbOff + position * (kThumbOn - kThumbOff);
  painter.setBrush(thumbColour());
  painter.drawEllipse(centre, diameter / 2, diameter / 2);
}

}  // namespace ui
