#include "ui/app/navigator.h"

#include <utility>

#include <QApplication>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QStackedWidget>

#include "ui/kit/guarded.h"

namespace ui {

namespace {

bool isBackRequest(const QEvent& event) {
  if (event.type() == QEvent::MouseButtonRelease) {
    return static_cast<const QMouseEvent&>(event).button() == Qt::BackButton;
  }
  if (event.type() == QEvent::KeyPress) {
    const auto& key = static_cast<const QKeyEvent&>(event);
    return key.key() == Qt::Key_Left &&
           (key.modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
  }
  return false;
}

}  // namespace

Navigator::Navigator(QStackedWidget& stack) : stack_(stack) { qApp->installEventFilter(this); }

Navigator::~Navigator() = default;

void Navigator::setHome(QWidget* page) {
  stack_.insertWidget(0, page);
  if (pages_.empty()) {
    pages_.push_back({page, {}});
    stack_.setCurrentWidget(page);
  } else {
    pages_.front() = {page, {}};
  }
}

void Navigator::push(QWidget* page, std::function<void()> onRemoved) {
  stack_.addWidget(page);
  pages_.push_back({page, std::move(onRemoved)});
  stack_.setCurrentWidget(page);
  page->setFocus(Qt::OtherFocusReason);
}

void Navigator::pop() {
  if (pages_.size() < 2) return;
  Page leaving = std::move(pages_.back());
  pages_.pop_back();
  if (QWidget* below = pages_.back().widget) {
    stack_.setCurrentWidget(below);
    below->setFocus(Qt::OtherFocusReason);
  }
  if (leaving.widget) stack_.removeWidget(leaving.widget);
  if (leaving.onRemoved) guarded(std::move(leaving.onRemoved), "return")();
  // Later, since pop() is often called from a control on the leaving page.
  if (leaving.widget) leaving.widget->deleteLater();
}

int Navigator::depth() const { return static_cast<int>(pages_.size()); }

QWidget* Navigator::top() const { return pages_.empty() ? nullptr : pages_.back().widget.data(); }

bool Navigator::eventFilter(QObject* watched, QEvent* event) {
  if (depth() < 2 || !isBackRequest(*event)) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  QWidget* page = top();
  if (widget == nullptr || page == nullptr || (widget != page && !page->isAncestorOf(widget))) {
    return false;
  }
  guarded([this] { pop(); }, "back")();
  return true;
}

}  // namespace ui
