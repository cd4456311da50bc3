#include "ui/app/theme_cross_fade.h"

#include <QPainter>

namespace ui {

ThemeCrossFade* ThemeCrossFade::over(QWidget& window) { return new ThemeCrossFade(window); }

ThemeCrossFade::ThemeCrossFade(QWidget& window) : QWidget(&window), before_(window.grab()) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setGeometry(window.rect());
  fade_.setDuration(kDurationMs);
  fade_.setEasingCurve(QEasingCurve::Linear);
  fade_.setStartValue(1.0);
  fade_.setEndValue(0.0);
  connect(&fade_, &QVariantAnimation::valueChanged, this, [this] { update(); });
  connect(&fade_, &QVariantAnimation::finished, this, &QObject::deleteLater);
  raise();
  show();
  fade_.start();
}

void ThemeCrossFade::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setOpacity(fade_.currentValue().toDouble());
  painter.drawPixmap(0, 0, before_);
}

}  // namespace ui
