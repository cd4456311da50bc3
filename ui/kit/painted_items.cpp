/*
 * Lets Qt's accessibility framework see the items that a PaintedItems widget paints. A factory,
 * installed once, gives every object that is both a QWidget and a PaintedItems a RowAccessible.
 * The RowAccessible creates an ItemAccessible per index when first asked, registers it and deletes
 * it when the row goes away. Each item interface answers name, screen rect, role, selection, focus
 * and press by calling back into the PaintedItems. Free functions turn keys into focus moves or
 * presses and send accessibility events, and they do nothing while accessibility is inactive.
 */
#include "ui/kit/painted_items.h"

#include <algorithm>
#include <vector>

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include "ui/kit/guarded.h"

namespace ui {

namespace {

// One painted item. It refers to its widget weakly: assistive technology may hold it after
// the item or the widget is gone, and it then reports itself invalid.
class ItemAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  ItemAccessible(QWidget* widget, PaintedItems* items, int index)
      : widget_(widget), items_(items), index_(index) {}

  // Once the list shrinks, interfaces past the new count stay registered but report themselves
  // invalid. items_ is only read after the widget check passes, because items_ is the same object
  // as the widget.
  bool isValid() const override { return widget_ && index_ < items_->itemCount(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override {
    return widget_ ? widget_->window()->windowHandle() : nullptr;
  }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override {
    // The parent is the widget's own interface, which the factory makes a RowAccessible.
    return widget_ ? QAccessible::queryAccessibleInterface(widget_.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }

  QString text(QAccessible::Text kind) const override {
    // Only the Name text is answered, and only while the item is valid.
    return kind == QAccessible::Name && isValid() ? items_->itemName(index_) : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect local = items_->itemRect(index_);
    // Assistive technology expects screen coordinates, so the top left corner is mapped to global
    // coordinates and the size is kept.
    return {widget_->mapToGlobal(local.topLeft()), local.size()};
  }
  QAccessible::Role role() const override {
    // The role only needs the widget to be alive, not the index to be in range.
    return widget_ ? items_->itemRole() : QAccessible::NoRole;
  }
  QAccessible::State state() const override {
    QAccessible::State state;
    // An invalid item reports only the invalid state.
    if (!isValid()) {
      state.invalid = true;
      return state;
    }
    // The same itemSelected answer is reported as checked for choices and as selected otherwise.
    if (items_->itemsAreChoices()) {
      state.checkable = true;
      state.checked = items_->itemSelected(index_);
    } else {
      state.selectable = true;
      state.selected = items_->itemSelected(index_);
    }
    state.focusable = widget_->focusPolicy() != Qt::NoFocus;
    // An item is focused only when both the widget has focus and the PaintedItems says that item
    // has it.
    state.focused = widget_->hasFocus() && items_->itemFocused(index_);
    // An item laid out wholly outside the widget's rect counts as invisible and offscreen, as does
    // every item of a hidden widget.
    state.invisible = !widget_->isVisible() || !widget_->rect().intersects(items_->itemRect(index_));
    state.offscreen = state.invisible;
    return state;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    // Only the action interface is offered. Every other interface type gets nullptr.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                : nullptr;
  }

  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name != pressAction() || !isValid()) return;
    // The press is wrapped by guarded under the label "accessible press", and the wrapper is
    // called at once.
    guarded([this] { items_->pressItem(index_); }, "accessible press")();
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QPointer<QWidget> widget_;
  PaintedItems* items_;  // the same object as the widget
  int index_;
};

class RowAccessible final : public QAccessibleWidget {
 public:
  RowAccessible(QWidget* widget, PaintedItems* items)
      : QAccessibleWidget(widget, items->listRole()), items_(items) {}
  ~RowAccessible() override {
    // Each child id registered by child() is deleted with the row.
    for (QAccessible::Id id : children_) QAccessible::deleteAccessibleInterface(id);
  }

  int childCount() const override { return items_->itemCount(); }

  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    // Item interfaces are made once per index and kept, as assistive technology expects
    // the same object for the same child.
    while (static_cast<int>(children_.size()) <= index) {
      // The cache grows up to the index asked for. For example, child(3) on an empty cache creates
      // indices 0 to 3, so children_[i] always belongs to index i.
      const int next = static_cast<int>(children_.size());
      children_.push_back(
          QAccessible::registerAccessibleInterface(new ItemAccessible(widget(), items_, next)));
    }
    // The interface is looked up by its registered id each time.
    return QAccessible::accessibleInterface(children_[static_cast<std::size_t>(index)]);
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child));
    for (std::size_t i = 0; i < children_.size(); ++i) {
      // An id cached at or past the current count belongs to an item that outlived a shrink of the
      // list, so it gives -1.
      if (children_[i] == id) return static_cast<int>(i) < childCount() ? static_cast<int>(i) : -1;
    }
    return -1;
  }

  QAccessibleInterface* childAt(int x, int y) const override {
    // The walk starts from the last item, so where item rects overlap, the highest index wins. x
    // and y are screen coordinates, matching ItemAccessible::rect.
    for (int i = childCount() - 1; i >= 0; --i) {
      QAccessibleInterface* item = child(i);
      if (item->rect().contains(x, y)) return item;
    }
    return nullptr;
  }

 private:
  PaintedItems* items_;  // the same object as the widget
  mutable std::vector<QAccessible::Id> children_;
};

QAccessibleInterface* paintedItemsFactory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  auto* items = dynamic_cast<PaintedItems*>(object);
  // Objects that are not both a QWidget and a PaintedItems get nullptr, which leaves them to other
  // factories.
  return widget != nullptr && items != nullptr ? new RowAccessible(widget, items) : nullptr;
}

}  // namespace

std::optional<ItemKeyAction> itemKeyAction(const QKeyEvent& key, int focused, int count) {
  // The keypad modifier is ignored, so keypad arrows and Enter still count. An empty list handles
  // no key.
  if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || count == 0) return std::nullopt;
  const auto moveTo = [&](int index) {
    // Clamping keeps the focus in range. With 5 items, Left from item 0 asks for −1 and stays at
    // 0, and Right from item 4 stays at 4.
    return ItemKeyAction{false, std::clamp(index, 0, count - 1)};
  };
  switch (key.key()) {
    case Qt::Key_Left:
      return moveTo(focused - 1);
    case Qt::Key_Right:
      return moveTo(focused + 1);
    case Qt::Key_Home:
      return moveTo(0);
    case Qt::Key_End:
      return moveTo(count - 1);
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // A press keeps the focused index as given, without clamping.
      return ItemKeyAction{true, focused};
    default:
      return std::nullopt;
  }
}

void exposePaintedItems() {
  // The static local's initializer runs once, so the factory is installed only once however often
  // this is called.
  static const bool installed = [] {
    QAccessible::installFactory(paintedItemsFactory);
    return true;
  }();
  (void)installed;
}

void announcePaintedItemsChanged(QWidget* widget) {
  // When no assistive technology is active, no event is built.
  if (!QAccessible::isActive()) return;
  QAccessibleEvent event(widget, QAccessible::ObjectReorder);
  QAccessible::updateAccessibility(&event);
}

void announcePaintedItemFocused(QWidget* widget, int index) {
  if (!QAccessible::isActive()) return;
  QAccessibleEvent event(widget, QAccessible::Focus);
  // Setting the child index makes the event refer to that item rather than to the widget.
  event.setChild(index);
  QAccessible::updateAccessibility(&event);
}

void announcePaintedItemState(QWidget* widget, int index, QAccessible::State changed) {
  if (!QAccessible::isActive()) return;
  QAccessibleStateChangeEvent event(widget, changed);
  event.setChild(index);
  QAccessible::updateAccessibility(&event);
}

}  // namespace ui
