#include "ui/kit/focus_ring.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QTabBar>
#include <QTimer>
#include <QWidget>

#include "ui/kit/appearance.h"
#include "ui/kit/focus_fallback.h"
#include "ui/kit/painted_items.h"

namespace ui {

namespace {

// The ring is a band of the surface colour next to the control and a stroke of the primary
// colour outside it: the band keeps the ring apart from a control filled with that colour.
constexpr qreal kGap = 2;
constexpr qreal kStroke = 2;
constexpr int kOutset = static_cast<int>(kGap + kStroke);
constexpr qreal kRadius = 7;

bool byKeyboard(Qt::FocusReason reason) {
  return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
         reason == Qt::ShortcutFocusReason;
}

// Whether `widget` is the viewport of a scroll area: what lies in it can be scrolled out of
// sight.
bool scrollsContent(const QWidget& widget) {
  const auto* area = qobject_cast<const QAbstractScrollArea*>(widget.parentWidget());
  return area != nullptr && area->viewport() == &widget;
}

// The part of `control` that has the focus, in its own coordinates: a list's current row, a
// tab bar's current tab, the focused one of painted items, else the whole control.
QRect focusedPart(QWidget& control) {
  if (auto* view = qobject_cast<QAbstractItemView*>(&control)) {
    const QModelIndex current = view->currentIndex();
    if (current.isValid()) {
      const QRect row = view->visualRect(current);
      return {view->viewport()->mapTo(&control, row.topLeft()), row.size()};
    }
  }
  if (auto* tabs = qobject_cast<QTabBar*>(&control); tabs != nullptr && tabs->currentIndex() >= 0) {
    return tabs->tabRect(tabs->currentIndex());
  }
  if (const auto* items = dynamic_cast<const PaintedItems*>(&control)) {
    for (int i = 0; i < items->itemCount(); ++i) {
      if (items->itemFocused(i)) return items->itemRect(i);
    }
  }
  return control.rect();
}

}  // namespace

// The ring itself: a child of the focused control's window that lies over everything in it
// and lets every pointer event through.
class FocusRingOverlay final : public QWidget {
 public:
  explicit FocusRingOverlay(QWidget* window) : QWidget(window) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const ColorScheme& scheme = currentTheme().scheme;
    const auto band = [&](qreal from, qreal width, const QColor& colour) {
      const qreal inset = from + width / 2;
      const qreal radius = kRadius - from;
      painter.setPen(QPen(colour, width));
      painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius,
                              radius);
    };
    band(0, kStroke, scheme.primary);
    band(kStroke, kGap, scheme.surface);
  }
};

FocusRing::FocusRing(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

FocusRing::~FocusRing() { delete overlay_; }

QRect FocusRing::ring() const {
  return overlay_ && overlay_->isVisible() ? overlay_->geometry() : QRect();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::FocusIn:
      if (auto* widget = qobject_cast<QWidget*>(watched)) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (byKeyboard(reason)) keyboard_ = true;
        if (reason == Qt::MouseFocusReason) keyboard_ = false;
        target_ = widget;
        schedulePlace();
      }
      break;
    case QEvent::MouseButtonPress:
      keyboard_ = false;
      schedulePlace();
      break;
    case QEvent::FocusOut:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Paint:
      if (follows(watched)) schedulePlace();
      break;
    default:
      break;
  }
  return false;
}

bool FocusRing::follows(QObject* watched) const {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr || !target_ || widget == overlay_) return false;
  // The control's parts are painted in its children (a list's rows in its viewport); its
  // place changes with its ancestors.
  return widget == target_ || widget->isAncestorOf(target_) || target_->isAncestorOf(widget);
}

void FocusRing::schedulePlace() {
  if (placePending_) return;
  placePending_ = true;
  QTimer::singleShot(0, this, [this] { place(); });
}

void FocusRing::place() {
  placePending_ = false;
  QWidget* control = target_;
  const bool shown = keyboard_ && control != nullptr && control->hasFocus() &&
                     // A widget that only takes focus by a click (a screen that keeps
                     // its keys) is no control, and shows none when focus falls back on it.
                     canTakeTabFocus(*control) &&
                     control->window()->windowType() != Qt::Popup;
  if (!shown) {
    if (overlay_) overlay_->hide();
    return;
  }
  QWidget* window = control->window();
  // The ring stands outside the control, also where a holder of the control's own size or
  // a painted part at the control's edge leaves no room, but not outside what can show of
  // the control: the scroll areas it is scrolled in (a list's rows in its own) and the window.
  const QRect part = focusedPart(*control);
  QRect visible = window->rect();
  if (qobject_cast<QAbstractItemView*>(control) && part != control->rect()) {
    visible &= QRect(control->mapTo(window, QPoint()), control->size());
  }
  for (QWidget* ancestor = control->parentWidget(); ancestor != nullptr && ancestor != window;
       ancestor = ancestor->parentWidget()) {
    if (scrollsContent(*ancestor)) {
      visible &= QRect(ancestor->mapTo(window, QPoint()), ancestor->size());
    }
  }
  const QRect ring = QRect(control->mapTo(window, part.topLeft()), part.size())
                         .adjusted(-kOutset, -kOutset, kOutset, kOutset)
                         .intersected(visible);
  if (ring.isEmpty()) {
    if (overlay_) overlay_->hide();
    return;
  }
  if (!overlay_ || overlay_->parentWidget() != window) {
    delete overlay_;
    overlay_ = new FocusRingOverlay(window);
  }
  // Only changes repaint: the ring's own repaint paints the control beneath it again,
  // which asks for a place once more.
  if (overlay_->geometry() != ring) overlay_->setGeometry(ring);
  if (window->children().constLast() != overlay_) overlay_->raise();
  if (!overlay_->isVisible()) overlay_->show();
}

}  // namespace ui
