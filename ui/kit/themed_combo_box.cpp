/*
 * Paints a combo box from the current theme instead of the platform style: a rounded outline whose
 * fill carries a hover or press layer, the current text elided on the left and a drop-down arrow
 * near the right edge. sizeHint measures every entry in the same label font that painting and the
 * popup list use, so the box is wide enough for its widest entry. styleList gives the popup view
 * that font and a style sheet built from theme colours. The constructor runs it once, and
 * changeEvent runs it again on each palette change, then asks the layout to re-measure.
 */
#include "ui/kit/themed_combo_box.h"

#include <algorithm>
#include <cmath>

#include <QAbstractItemView>
#include <QEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "ui/kit/appearance.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/state_layer.h"

namespace ui {
namespace {

// The arrow takes an 18-pixel column whose right side sits 6 pixels in from the box's edge, with 4
// pixels between it and the label; sizeHint and paintEvent both use these, so the measured and
// painted layouts agree.
constexpr qreal kArrowSize = 18;
constexpr qreal kArrowGap = 4;
constexpr qreal kArrowInset = 6;
// Pixel values fed into the popup list's style sheet: the padding around the list and each entry's
// minimum height.
constexpr int kListPadding = 4;
constexpr int kEntryHeight = 28;

}  // namespace

ThemedComboBox::ThemedComboBox(QWidget* parent) : QComboBox(parent) {
  // Hover events let the widget repaint on entering and leaving, which paintEvent needs because
  // its layer depends on underMouse().
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);
  setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // The platform's menu-like delegate paints entries as it likes; this one follows the
  // list's style sheet.
  setItemDelegate(new QStyledItemDelegate(this));
  styleList();
}

// Uses the outlined button's text size and weight in the theme's families, so the box reads like
// the outlined buttons.
QFont ThemedComboBox::labelFont() const {
  const ButtonStyle& button = currentTheme().outlinedButton;
  return fontOf(currentTheme().fontFamilies, button.textSize, button.weight);
}

QSize ThemedComboBox::sizeHint() const {
  const ButtonStyle& button = currentTheme().outlinedButton;
  const QFontMetricsF metrics(labelFont());
  qreal widest = 0;
  // With no entries, widest stays 0 and the width is just padding plus arrow; if the left padding
  // were 16 and the widest text 80.3, the width would be 16 + 80.3 + 4 + 18 + 6 = 124.3, rounded
  // up to 125.
  for (int i = 0; i < count(); ++i) {
    widest = std::max(widest, metrics.horizontalAdvance(itemText(i)));
  }
  // The arrow and its inset take the place of the padding on the right; the height is an
  // outlined button's.
  const qreal width = button.padding.left() + widest + kArrowGap + kArrowSize + kArrowInset;
  const qreal height = button.size({0, metrics.height()}).height();
  return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

// Layouts may never shrink the box below the width of its widest entry.
QSize ThemedComboBox::minimumSizeHint() const { return sizeHint(); }

void ThemedComboBox::paintEvent(QPaintEvent*) {
  const BrevantaTheme& theme = currentTheme();
  const ButtonStyle& button = theme.outlinedButton;
  const QColor content = isEnabled() ? theme.scheme.onSurface
                                     : withOpacity(theme.scheme.onSurface, kDisabledContentOpacity);
  const bool open = view()->isVisible();
  // Precedence: disabled shows no layer, an open list the press layer, hover the hover layer,
  // otherwise none.
  const qreal layer = !isEnabled() ? 0
                      : open         ? kPressLayerOpacity
                      : underMouse() ? kHoverLayerOpacity
                                     : 0;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The outline lies inside the shape's edge, as the outlined buttons' does.
  const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(theme.line, 1));
  painter.setBrush(overlay(Qt::transparent, content, layer));
  painter.drawRoundedRect(shape, button.radius, button.radius);

  // Full height and right-aligned; the glyph takes the muted colour while enabled and the faded
  // content colour when disabled.
  const QRectF arrow(width() - kArrowInset - kArrowSize, 0, kArrowSize, height());
  paintMaterialIcon(painter, arrow, MaterialIcon::arrowDropDown, kArrowSize,
                    isEnabled() ? theme.muted : content);
  // Spans from the left padding to the arrow less the gap, and the text is cut with an ellipsis on
  // the right to fit that width.
  const QRectF label(button.padding.left(), 0, arrow.left() - kArrowGap - button.padding.left(),
                     height());
  painter.setFont(labelFont());
  painter.setPen(content);
  painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(labelFont()).elidedText(currentText(), Qt::ElideRight,
                                                         label.width()));
}

void ThemedComboBox::changeEvent(QEvent* event) {
  // A palette change stands for a theme change: the list is restyled, and updateGeometry is called
  // because the font, and so sizeHint, may differ.
  if (event->type() == QEvent::PaletteChange) {
    styleList();
    updateGeometry();
  }
  QComboBox::changeEvent(event);
}

void ThemedComboBox::styleList() {
  const BrevantaTheme& theme = currentTheme();
  const ColorScheme& scheme = theme.scheme;
  // Entries are indented by the button's left padding less the list's own padding, so their text
  // starts button.padding.left() from the list's edge just as the label does in the box; the
  // entries' corners shrink by kListPadding / 2 = 2 pixels.
  const ButtonStyle& button = theme.outlinedButton;
  // The list takes the box's font.
  setFont(labelFont());
  // The list's window keeps the platform's frame around it; inside it is all theme.
  view()->setStyleSheet(
      QStringLiteral("QAbstractItemView { background: %1; color: %2; border: none; padding: %3px;"
                     " outline: 0; }"
                     "QAbstractItemView::item { min-height: %4px; padding: 0 %5px;"
                     " border-radius: %6px; }"
                     "QAbstractItemView::item:hover { background: %7; }"
                     "QAbstractItemView::item:selected { background: %8; color: %9; }")
          .arg(styleSheetColour(scheme.surface), styleSheetColour(scheme.onSurface))
          .arg(kListPadding)
          .arg(kEntryHeight)
          .arg(button.padding.left() - kListPadding)
          .arg(button.radius - kListPadding / 2)
          .arg(styleSheetColour(overlay(scheme.surface, scheme.onSurface, kHoverLayerOpacity)),
               styleSheetColour(scheme.secondaryContainer),
               styleSheetColour(scheme.onSecondaryContainer)));
}

}  // namespace ui
