/*
 * Paints a fixed 32 by 24 checkable button. It is filled with its colour, or with the palette's
 * paper when it has none. It is outlined by a 2-pixel accent border while checked and by a fixed
 * 1-pixel neutral one otherwise. setSelected sets the check and repaints.
 */
#include "ui/editor/preview/ground_swatch.h"

#include <QPainter>

#include "ui/kit/appearance.h"

namespace ui::editor::detail {

namespace {

constexpr QSize kSize{32, 24};
// The border of a swatch that is not the look's ground; fixed in both palettes.
constexpr QRgb kIdleBorder = 0xFFCFC9BC;

}  // namespace

GroundSwatch::GroundSwatch(std::optional<QColor> colour, const QString& name, QWidget* parent)
    : QAbstractButton(parent), colour_(colour) {
  setCheckable(true);
  setAccessibleName(name);
  setToolTip(name);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  setFixedSize(kSize);
}

void GroundSwatch::setSelected(bool selected) {
  if (selected == isChecked()) return;
  setChecked(selected);
  update();
}

QSize GroundSwatch::sizeHint() const { return kSize; }

void GroundSwatch::paintEvent(QPaintEvent*) {
  const EditorPalette& palette = editorPalette();
  QPainter painter(this);
  const QRectF box(rect());
  painter.fillRect(box, colour_.value_or(palette.paper));
  const qreal border = isChecked() ? 2 : 1;
  const QColor borderColour = isChecked() ? palette.accent : QColor::fromRgba(kIdleBorder);
  painter.setPen(QPen(borderColour, border));
  // A pen's stroke is centred on the path, so insetting by half the border width keeps the stroke
  // inside the widget. A 2-pixel border is inset 1 pixel on each side.
  painter.drawRect(box.adjusted(border / 2, border / 2, -border / 2, -border / 2));
}

}  // namespace ui::editor::detail
