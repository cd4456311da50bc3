#include "tests/support/tab_walk.h"

#include <QAccessible>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAccessibleInterface>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

namespace testing_support {
namespace {

// Lets the focus move, and what follows it place and paint itself.
void settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// Presses Tab on the control with the focus in `window`, or on the window while none has it.
void pressTab(QWidget& window) {
  QWidget* focused = QApplication::focusWidget();
  const bool inside = focused != nullptr && (focused == &window || window.isAncestorOf(focused));
  QTest::keyClick(inside ? focused : &window, Qt::Key_Tab);
  settle();
}

std::string nameOf(QWidget& control) {
  QString name;
  if (QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&control)) {
    name = node->text(QAccessible::Name);
  }
  return std::string(control.metaObject()->className()) + " '" + name.toStdString() + "'";
}

// A list with rows is a control of its own; an empty one, like any other scroll area, only
// holds room, and so does the viewport of any of them. So does a widget that Tab is not
// meant to reach.
bool holdsControls(QWidget& stop) {
  if ((stop.focusPolicy() & Qt::TabFocus) == 0) return true;
  if (auto* list = qobject_cast<QAbstractItemView*>(&stop)) {
    return list->model() == nullptr || list->model()->rowCount() == 0;
  }
  if (qobject_cast<QAbstractScrollArea*>(&stop)) return true;
  auto* area = qobject_cast<QAbstractScrollArea*>(stop.parentWidget());
  return area != nullptr && area->viewport() == &stop;
}

}  // namespace

TabWalk walkTheTabChain(QWidget& window, const std::function<bool()>& shown, int maxStops) {
  TabWalk walk;
  window.activateWindow();
  if (!QTest::qWaitForWindowActive(&window)) return walk;
  pressTab(window);
  QWidget* const first = QApplication::focusWidget();
  QWidget* current = first;
  for (int stop = 0; current != nullptr && stop < maxStops; ++stop) {
    if (!shown()) walk.unmarked.push_back(nameOf(*current));
    if (holdsControls(*current)) walk.holders.push_back(nameOf(*current));
    const QImage focused = current->grab().toImage();
    pressTab(window);
    QWidget* const next = QApplication::focusWidget();
    if (next == current) continue;  // the next stop is a part of the same control
    if (!current->testAttribute(Qt::WA_InputMethodEnabled) &&
        current->grab().toImage() != focused) {
      walk.ownSigns.push_back(nameOf(*current));
    }
    if (next == first) {
      walk.roundTrip = true;
      break;
    }
    current = next;
  }
  return walk;
}

}  // namespace testing_support
