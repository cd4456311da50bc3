#include "ui/app/snack_bar.h"

#include <QAccessible>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "ui/kit/appearance.h"
#include "ui/kit/styled_label.h"

namespace ui {
namespace {

// Floating: inset from the window's edges, as a floating bar is.
constexpr QMargins kMargin{15, 5, 15, 10};
constexpr QMargins kPadding{16, 14, 16, 14};

// The window a message belongs to: a dialog's messages show in the window it is over.
QWidget* hostWindow(QWidget* anywhere) {
  QWidget* window = anywhere->window();
  while (qobject_cast<QDialog*>(window) != nullptr && window->parentWidget() != nullptr) {
    window = window->parentWidget()->window();
  }
  return window;
}

}  // namespace

SnackBar* SnackBar::of(QWidget* anywhere) {
  if (anywhere == nullptr) return nullptr;
  QWidget* window = hostWindow(anywhere);
  // dynamic_cast, as findChild would take any widget for a class without its own meta-object.
  for (QObject* child : window->children()) {
    if (auto* bar = dynamic_cast<SnackBar*>(child)) return bar;
  }
  return new SnackBar(window);
}

SnackBar::SnackBar(QWidget* window) : QWidget(window), label_(new QLabel(this)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  label_->setTextFormat(Qt::PlainText);
  label_->setWordWrap(true);
  followTextStyle(*label_, [] { return currentTheme().snackBar.text; });
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(kPadding);
  layout->addWidget(label_);
  timer_.setSingleShot(true);
  timer_.setInterval(kDuration);
  connect(&timer_, &QTimer::timeout, this, &QWidget::hide);
  window->installEventFilter(this);
  hide();
}

void SnackBar::showMessage(const QString& text) {
  label_->setText(text);
  place();
  raise();
  QWidget::show();
  timer_.start();
  QAccessibleEvent alert(this, QAccessible::Alert);
  QAccessible::updateAccessibility(&alert);
}

QString SnackBar::text() const { return label_->text(); }

bool SnackBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent() && event->type() == QEvent::Resize && isVisible()) place();
  return QWidget::eventFilter(watched, event);
}

void SnackBar::paintEvent(QPaintEvent*) {
  const SnackBarStyle& style = currentTheme().snackBar;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(style.background);
  painter.drawRoundedRect(rect(), style.radius, style.radius);
}

void SnackBar::place() {
  const QRect area = parentWidget()->rect().marginsRemoved(kMargin);
  const int height = std::min(heightForWidth(area.width()), area.height());
  setGeometry(area.left(), area.bottom() + 1 - height, area.width(), height);
}

void showSnackBar(QWidget* anywhere, const QString& text) {
  if (SnackBar* bar = SnackBar::of(anywhere)) bar->showMessage(text);
}

}  // namespace ui
