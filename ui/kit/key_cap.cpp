#include "ui/kit/key_cap.h"

#include <cmath>

#include <QEvent>
#include <QPainter>

#include "ui/kit/appearance.h"
#include "ui/kit/editor_palette.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/theme.h"

namespace ui {
namespace {

const QChar kBackspaceSign(0x232B);

// The keys' width with each Backspace sign as a square glyph of the text's line height.
qreal keysWidth(const QString& keys, const QFontMetricsF& metrics) {
  const QStringList texts = keys.split(kBackspaceSign);
  qreal width = metrics.height() * static_cast<qreal>(texts.size() - 1);
  for (const QString& text : texts) width += metrics.horizontalAdvance(text);
  return width;
}

}  // namespace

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
  const qreal width = keysWidth(keys_, metrics) + style.padding.left() + style.padding.right();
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
  const QFont font = style.text.font();
  const QFontMetricsF metrics(font);
  const QRectF inside = QRectF(rect()).marginsRemoved(style.padding);
  const qreal top = inside.center().y() - metrics.height() / 2;
  qreal x = inside.center().x() - keysWidth(keys_, metrics) / 2;
  painter.setFont(font);
  painter.setPen(style.text.color);
  const QStringList texts = keys_.split(kBackspaceSign);
  for (qsizetype i = 0; i < texts.size(); ++i) {
    painter.drawText(QPointF(x, top + metrics.ascent()), texts[i]);
    x += metrics.horizontalAdvance(texts[i]);
    if (i + 1 == texts.size()) break;
    paintMaterialIcon(painter, QRectF(x, top, metrics.height(), metrics.height()),
                      MaterialIcon::backspace, metrics.height(), style.text.color);
    x += metrics.height();
  }
}

void KeyCap::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) updateGeometry();
  QWidget::changeEvent(event);
}

}  // namespace ui
