/*
 * Shows one permission as a row that switches between a granted look and a missing look.
 * `applyGranted` sets the icon and its colour, shows either the granted text or the Grant button,
 * and sets the margins and cursor. `setGranted` reapplies only when the value changes. While the
 * permission is missing, the row paints a hover layer, and a left press followed by a release
 * inside the row calls the same grant callback as the Grant button.
 */
#include "ui/palette/permission_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "ui/kit/appearance.h"
#include "ui/kit/guarded.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/state_layer.h"
#include "ui/kit/styled_label.h"
#include "ui/kit/themed_button.h"
#include "ui/l10n/app_localizations.h"

namespace ui::palette::detail {
namespace {

// The permission states' own colours, the same in light and dark.
const QColor kGranted = QColor::fromRgba(0xFF388E3C);
const QColor kMissing = QColor::fromRgba(0xFFFF8F00);
constexpr qreal kRadius = 8;

}  // namespace

PermissionRow::PermissionRow(const QString& label, std::function<void()> grant, QWidget* parent)
    : QWidget(parent),
      grant_(std::move(grant)),
      icon_(new IconGlyph(MaterialIcon::errorOutline, 20)),
      label_(styledLabel(label, typeScaleStyle(&TypeScale::bodyMedium))),
      grantedText_(styledLabel(l10n().permGranted(), [] {
        return currentTheme().textStyle(currentTheme().typeScale.bodyMedium.size, 600, kGranted);
      })),
      grantButton_(new ThemedButton(ButtonVariant::tonal, l10n().permGrant())) {
  // WA_Hover makes Qt repaint the row as the pointer enters or leaves, which the hover layer in
  // `paintEvent` needs.
  setAttribute(Qt::WA_Hover);
  label_->setWordWrap(true);
  // The accessible name joins the button text with the row's label, so screen readers can tell
  // apart the Grant buttons of different rows.
  grantButton_->setAccessibleName(l10n().permGrant() + QStringLiteral(" — ") + label);
  QObject::connect(grantButton_, &QAbstractButton::clicked, this,
                   guarded([this](bool) { grant_(); }, "grant"));
  auto* row = new QHBoxLayout(this);
  row->setSpacing(0);
  row->addWidget(icon_);
  row->addSpacing(8);
  row->addWidget(label_, 1);
  row->addWidget(grantedText_);
  row->addWidget(grantButton_);
  // `granted_` starts false, so the first layout is the missing look.
  applyGranted();
}

void PermissionRow::setGranted(bool granted) {
  if (granted == granted_) return;
  granted_ = granted;
  applyGranted();
}

void PermissionRow::applyGranted() {
  icon_->setIcon(granted_ ? MaterialIcon::checkCircle : MaterialIcon::errorOutline);
  icon_->setColour(granted_ ? kGranted : kMissing);
  grantedText_->setVisible(granted_);
  grantButton_->setVisible(!granted_);
  // The 4-point side margins apply only while missing, when the rounded hover box is painted
  // around the content.
  layout()->setContentsMargins(granted_ ? 0 : 4, 6, granted_ ? 0 : 4, 6);
  setCursor(granted_ ? Qt::ArrowCursor : Qt::PointingHandCursor);
  update();
}

void PermissionRow::paintEvent(QPaintEvent*) {
  // Nothing is painted for a granted row or while the pointer is outside; the child widgets paint
  // themselves.
  if (granted_ || !underMouse()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(withOpacity(currentTheme().scheme.onSurface, kHoverLayerOpacity));
  painter.drawRoundedRect(rect(), kRadius, kRadius);
}

void PermissionRow::mousePressEvent(QMouseEvent* event) {
  // Taken, so that the release comes here too.
  if (!granted_ && event->button() == Qt::LeftButton) {
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void PermissionRow::mouseReleaseEvent(QMouseEvent* event) {
  // The release must fall inside the row, so dragging out before letting go cancels the grant.
  if (!granted_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    // Wrapped per call with `guarded`, under the same name as the button's handler.
    guarded(grant_, "grant")();
  }
  QWidget::mouseReleaseEvent(event);
}

void PermissionRow::enterEvent(QEnterEvent* event) {
  // Repaints so that the hover layer appears.
  update();
  QWidget::enterEvent(event);
}

void PermissionRow::leaveEvent(QEvent* event) {
  // Repaints so that the hover layer goes away.
  update();
  QWidget::leaveEvent(event);
}

}  // namespace ui::palette::detail
