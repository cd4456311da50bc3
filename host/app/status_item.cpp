#include "host/app/status_item.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>

#include "host/contract/capture_messages.h"

namespace host {

namespace {

constexpr int kIconSide = 64;  // pixels; the tray scales it down

QString text(std::string_view fixed) {
  return QString::fromUtf8(fixed.data(), static_cast<qsizetype>(fixed.size()));
}

QIcon symbolIcon(StatusSymbol symbol, const QColor& colour) {
  QPixmap pixmap(kIconSide, kIconSide);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF outer(4, 4, kIconSide - 8, kIconSide - 8);
  const QRectF dot = outer.adjusted(16, 16, -16, -16);
  QPainterPath path;
  if (symbol == StatusSymbol::recordCircle) {
    // A ring and a dot inside it.
    path.addEllipse(outer);
    path.addEllipse(outer.adjusted(5, 5, -5, -5));
    path.addEllipse(dot);
  } else {
    // A disc with the dot cut out.
    path.addEllipse(outer);
    path.addEllipse(dot);
  }
  painter.fillPath(path, colour);
  return QIcon(pixmap);
}

}  // namespace

StatusItemController::StatusItemController(StatusItemActions actions)
    : actions_(std::move(actions)) {
  toggle_ = menu_.addAction(QString());
  QObject::connect(toggle_, &QAction::triggered, [this] {
    if (actions_.toggle) actions_.toggle();
  });
  show_ = menu_.addAction(text(messages::kStatusItemShow));
  QObject::connect(show_, &QAction::triggered, [this] {
    if (actions_.show) actions_.show();
  });
  tray_.setContextMenu(&menu_);
  tray_.setToolTip(text(messages::kStatusItemName));
  apply(statusItemAppearance(false));
  // Qt docks the item once a tray is there, also one that starts later; without a tray
  // nothing is shown.
  tray_.show();
}

StatusItemController::~StatusItemController() { tray_.hide(); }

void StatusItemController::setRecording(bool recording) {
  apply(statusItemAppearance(recording));
}

void StatusItemController::apply(const StatusItemAppearance& appearance) {
  // The global key is only named, after a tab as menus show keys: as a shortcut of the
  // entry Qt would call it Meta, and it would be the menu's key too.
  toggle_->setText(text(appearance.toggleTitle) + '\t' + text(messages::kStatusItemToggleKeys));
  const QColor colour =
      appearance.tint ? QColor::fromRgbF(static_cast<float>(appearance.tint->red),
                                         static_cast<float>(appearance.tint->green),
                                         static_cast<float>(appearance.tint->blue))
                      : QGuiApplication::palette().color(QPalette::WindowText);
  tray_.setIcon(symbolIcon(appearance.symbol, colour));
}

}  // namespace host
