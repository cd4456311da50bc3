#include "ui/kit/toggle_switch.h"

#include <cmath>
#include <utility>

#include <QAccessibleWidget>
#include <QPainter>

#include "ui/kit/appearance.h"
#include "ui/kit/guarded.h"
#include "ui/kit/pressable.h"
#include "ui/kit/state_layer.h"

namespace ui {
namespace {

constexpr qreal kTrackWidth = 52;
constexpr qreal kTrackHeight = 32;
constexpr qreal kThumbOff = 16;
constexpr qreal kThumbOn = 24;
constexpr qreal kThumbPressed = 28;
constexpr int kAnimationMs = 150;
// The thumb's shadow: rings of spread and opacity, dropped a little below it.
constexpr std::pair<qreal, qreal> kThumbShadow[] = {{1.5, 0.1}, {0.5, 0.2}};
constexpr qreal kThumbShadowDrop = 1;

// The switch as a check box. Not Qt's own checkable button: its toggle action would flip
// the switch without asking the owner.
class SwitchAccessible final : public QAccessibleWidget {
 public:
  explicit SwitchAccessible(ToggleSwitch* toggle)
      : QAccessibleWidget(toggle, QAccessible::CheckBox) {}

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.checkable = true;
    state.checked = toggle().value();
    return state;
  }
  QStringList actionNames() const override {
    return QStringList{toggleAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& name) override {
    if (name != toggleAction()) {
      QAccessibleWidget::doAction(name);
    } else if (toggle().isEnabled()) {
      toggle().click();
    }
  }

 private:
  ToggleSwitch& toggle() const { return *static_cast<ToggleSwitch*>(widget()); }
};

QAccessibleInterface* switchFactory(const QString&, QObject* object) {
  auto* toggle = dynamic_cast<ToggleSwitch*>(object);
  return toggle != nullptr ? new SwitchAccessible(toggle) : nullptr;
}

}  // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
  static const bool accessible = [] {
    QAccessible::installFactory(switchFactory);
    return true;
  }();
  (void)accessible;
  makePressable(*this);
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
  QAccessible::State changed;
  changed.checked = true;
  QAccessibleStateChangeEvent event(this, changed);
  QAccessible::updateAccessibility(&event);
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
  if (isEnabled()) {
    // A white thumb on the pale track of a switch that is off reads as greyed out; a soft
    // shadow lifts it, and only a switch that can be used has one.
    for (const auto& [spread, opacity] : kThumbShadow) {
      painter.setBrush(QColor::fromRgbF(0, 0, 0, opacity));
      painter.drawEllipse(centre + QPointF(0, kThumbShadowDrop), diameter / 2 + spread,
                          diameter / 2 + spread);
    }
  }
  painter.setBrush(thumbColour());
  painter.drawEllipse(centre, diameter / 2, diameter / 2);
}

}  // namespace ui
