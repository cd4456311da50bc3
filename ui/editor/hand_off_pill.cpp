/*
 * Draws a rounded, accent-filled button sized from its label in the theme font plus fixed padding.
 * The fill is chosen at paint time from the enabled and hover state, and a click runs the stored
 * callback through guarded.
 */
#include "ui/editor/hand_off_pill.h"

#include <cmath>
#include <utility>

#include <QPainter>

#include "ui/kit/appearance.h"
#include "ui/kit/guarded.h"
#include "ui/kit/pressable.h"

namespace ui::editor::detail {
namespace {

constexpr QMarginsF kPadding{15, 8, 15, 8};
constexpr qreal kRadius = 8;
constexpr qreal kDisabledOpacity = 0.45;

}  // namespace

HandOffPill::HandOffPill(QWidget* parent) : QAbstractButton(parent) {
  makePressable(*this);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(this, &QAbstractButton::clicked, this, [this] {
    // QAbstractButton emits clicked only while enabled, so this check only guards against an empty
    // callback.
    if (onTap_) guarded(onTap_, "hand off")();
  });
}

void HandOffPill::setLabel(const QString& label) {
  if (label == text()) return;
  setText(label);
  setAccessibleName(label);
  // A new label changes sizeHint, so the layout is asked to measure again.
  updateGeometry();
  update();
}

void HandOffPill::setOnTap(std::function<void()> onTap) { onTap_ = std::move(onTap); }

QFont HandOffPill::labelFont() const { return fontOf(currentTheme().fontFamilies, 12.5, 600); }

QColor HandOffPill::fillColour() const {
  const EditorPalette& palette = editorPalette();
  if (!isEnabled()) return withOpacity(palette.accent, kDisabledOpacity);
  return underMouse() ? palette.accentDeep : palette.accent;
}

QSize HandOffPill::sizeHint() const {
  const QFontMetricsF metrics(labelFont());
  // Example: a label 60 pixels wide with a 16-pixel line gives (60 + 15 + 15) by (16 + 8 + 8) = 90
  // by 32, rounded up.
  return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + kPadding.left() +
                                     kPadding.right())),
          static_cast<int>(std::ceil(metrics.height() + kPadding.top() + kPadding.bottom()))};
}

void HandOffPill::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fillColour());
  painter.drawRoundedRect(rect(), kRadius, kRadius);
  painter.setFont(labelFont());
  painter.setPen(Qt::white);
  painter.drawText(QRectF(rect()).marginsRemoved(kPadding), Qt::AlignCenter, text());
}

}  // namespace ui::editor::detail
