#include "ui/editor/drawer_rib.h"

#include <QPainter>

#include "ui/kit/appearance.h"
#include "ui/kit/pressable.h"
#include "ui/kit/state_layer.h"

namespace ui::editor::detail {

DrawerRib::DrawerRib(const QString& label, RibSide side, QWidget* parent)
    : QAbstractButton(parent), side_(side) {
  setLabel(label);
  makePressable(*this);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void DrawerRib::setLabel(const QString& label) {
  if (label == text()) return;
  setText(label);
  setAccessibleName(label);
  update();
}

QSize DrawerRib::sizeHint() const { return {kWidth, kWidth}; }

void DrawerRib::paintEvent(QPaintEvent*) {
  const EditorPalette& palette = editorPalette();
  QPainter painter(this);
  painter.fillRect(rect(), overlay(palette.panel, palette.inkSoft, stateLayerOpacity(*this)));
  const int lineX = side_ == RibSide::left ? width() - 1 : 0;
  painter.fillRect(lineX, 0, 1, height(), palette.rule);

  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(fontOf(currentTheme().fontFamilies, 10.5, 600));
  painter.setPen(palette.inkSoft);
  // Turned about the strip's centre: the left strip reads upwards, the right one downwards.
  painter.translate(width() / 2.0, height() / 2.0);
  painter.rotate(side_ == RibSide::left ? -90 : 90);
  const QRectF turned(-height() / 2.0, -width() / 2.0, height(), width());
  painter.drawText(turned, Qt::AlignCenter, text());
}

}  // namespace ui::editor::detail
