/*
 * Draws a key or key combination as a rounded cap, its look taken from one of two styles chosen by
 * kind and read afresh from the current theme on each call. The keys are split into runs so that
 * each Backspace sign is set in the theme's text face, and sizeHint and paintEvent measure the
 * same runs, so the painted text fills the hinted width. A new key string or a palette change asks
 * the layout for a new size.
 */
#include "ui/kit/key_cap.h"

#include <cmath>
#include <vector>

#include <QEvent>
#include <QPainter>

#include "ui/kit/appearance.h"
#include "ui/kit/editor_palette.h"
#include "ui/kit/theme.h"

namespace ui {
namespace {

const QChar kBackspaceSign(0x232B);

// A stretch of the keys in one font.
struct Run {
  QString text;
  QFont font;
};

// The keys as runs, each Backspace sign a run of its own in the theme's text face at the
// same size: monospaced faces squeeze the sign into a narrow cell, and the icon font's
// backspace glyph is a filled block.
std::vector<Run> runsOf(const QString& keys, const TextStyle& style) {
  const QFont text = style.font();
  const QFont sign = fontOf(currentTheme().fontFamilies, style.size, style.weight);
  std::vector<Run> runs;
  // Splitting on the sign gives one more piece than there are signs. For "⌘⌫" the pieces are "⌘"
  // and "", so the runs are "⌘" in the text font and then the sign. Empty pieces are dropped, so
  // empty keys give no runs and a width of 0.
  const QStringList texts = keys.split(kBackspaceSign);
  for (qsizetype i = 0; i < texts.size(); ++i) {
    if (i > 0) runs.push_back({QString(kBackspaceSign), sign});
    if (!texts[i].isEmpty()) runs.push_back({texts[i], text});
  }
  return runs;
}

qreal widthOf(const std::vector<Run>& runs) {
  qreal width = 0;
  // The advances are summed run by run, the same way paintEvent steps its pen.
  for (const Run& run : runs) width += QFontMetricsF(run.font).horizontalAdvance(run.text);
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
  // Every kind other than statusBar gets the settings style.
  return kind == KeyCapKind::statusBar ? statusBar(theme.editor) : settings(theme);
}

KeyCap::KeyCap(const QString& keys, KeyCapKind kind, QWidget* parent)
    : QWidget(parent), keys_(keys), kind_(kind) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void KeyCap::setKeys(const QString& keys) {
  // Equal keys return early, so no relayout or repaint is asked for.
  if (keys == keys_) return;
  keys_ = keys;
  // The width depends on the keys, so the layout must ask for sizeHint again.
  updateGeometry();
  update();
}

KeyCapStyle KeyCap::capStyle() const { return KeyCapStyle::of(kind_, currentTheme()); }

QSize KeyCap::sizeHint() const {
  const KeyCapStyle style = capStyle();
  const QFontMetricsF metrics(style.text.font());
  const qreal width =
      widthOf(runsOf(keys_, style.text)) + style.padding.left() + style.padding.right();
  // Only the text font's height is used, so a sign run never changes the cap's height.
  const qreal height = metrics.height() + style.padding.top() + style.padding.bottom();
  // Rounding up keeps fractional widths from clipping, for example 37.2 becomes 38.
  return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

void KeyCap::paintEvent(QPaintEvent*) {
  const KeyCapStyle style = capStyle();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(style.border, 1));
  painter.setBrush(style.fill);
  // Insetting by half a pixel centres the 1-pixel pen on pixel centres inside the widget, so no
  // edge of the border is clipped.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), style.radius,
                          style.radius);
  const QFontMetricsF metrics(style.text.font());
  const QRectF inside = QRectF(rect()).marginsRemoved(style.padding);
  const std::vector<Run> runs = runsOf(keys_, style.text);
  // This centres the text font's line box vertically in the padded rect. With a centre at 10, a
  // height of 14 and an ascent of 11, the baseline is 10 − 7 + 11 = 14.
  const qreal baseline = inside.center().y() - metrics.height() / 2 + metrics.ascent();
  // The runs are centred horizontally, so a cap stretched past its hint keeps its text in the
  // middle.
  qreal x = inside.center().x() - widthOf(runs) / 2;
  painter.setPen(style.text.color);
  for (const Run& run : runs) {
    painter.setFont(run.font);
    painter.drawText(QPointF(x, baseline), run.text);
    x += QFontMetricsF(run.font).horizontalAdvance(run.text);
  }
}

void KeyCap::changeEvent(QEvent* event) {
  // The style is read from currentTheme() on each query, so a palette change asks the layout for
  // sizeHint again.
  if (event->type() == QEvent::PaletteChange) updateGeometry();
  QWidget::changeEvent(event);
}

}  // namespace ui
