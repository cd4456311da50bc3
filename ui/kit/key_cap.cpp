#include "ui/kit/key_cap.h"

#include <cmath>

#include <QEvent>
#include <QPainter>

#include "ui/kit/appearance.h"
#include "ui/kit/editor_palette.h"
#include "ui/kit/theme.h"

namespace ui {

KeyCapStyle KeyCapStyle::statusBar(const EditorPalette& palette) {
  return {.text = palette.mono(11, palette.inkSoft),
          .padding = {5, 1, 5, 1},
          .fill = palette.panel,
          .border = palette.rule,
          .radius = 4};
}

KeyCapStyle KeyCapStyle::settings(const BrevantaTheme& theme) {
  TextStyle text = theme.editor.mono(12.5, theme.scheme.onSurface, 1.0);
  return {.text = std::move(text),
          .padding = {8, 2, 8, 2},
          .fill = withOpacity(theme.scheme.surfaceContainerHighest, 0.4),
          .border = theme.divider.color,
          .radius = 5};
}

KeyCapStyle KeyCapStyle::of(KeyCapKind kind, const BrevantaTheme& theme) {
  return kind == KeyCapKind::statusBar ? statusBar(theme.editor) : settings(theme);
}

KeyCap::KeyCap(const QString& keys, KeyCapKind kind, QWidget* parent)
    : QWidget(parent), keys_(keys), kind_(kind) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void KeyCap::setKeys(const QString& keys) {
  if (keys == keys_) return;
  keys_ = keys;
  updateGeometry();
  update();
}

KeyCapStyle KeyCap::capStyle() const { return KeyCapStyle::of(kind_, currentTheme()); }

QSize KeyCap::sizeHint() const {
  const KeyCapStyle style = capStyle();
  const QFontMetricsF metrics(style.text.font());
  const qreal width =
      metrics.horizontalAdvance(keys_) + style.padding.left() + style.padding.right();
  const qreal height = metrics.height() + style.padding.top() + style.padding.bottom();
  return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

void KeyCap::paintEvent(QPaintEvent*) {
  const KeyCapStyle style = capStyle();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(style.border, 1));
  painter.setBrush(style.fill);
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), style.radius,
                          style.radius);
  painter.setFont(style.text.font());
  painter.setPen(style.text.color);
  painter.drawText(QRectF(rect()).marginsRemoved(style.padding), Qt::AlignCenter, keys_);
}

void KeyCap::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) updateGeometry();
  QWidget::changeEvent(event);
}

}  // namespace ui
