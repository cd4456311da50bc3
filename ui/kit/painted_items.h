#pragma once

#include <optional>

#include <QAccessible>
#include <QRect>
#include <QString>

class QKeyEvent;
class QWidget;

namespace ui {

// A widget that paints a row of items without making a widget of each (a timeline's tabs
// or clips). Assistive technology still sees every item as an accessible child of the
// widget, with its name, place, selection and a press action. The widget derives from
// QWidget and from this, and calls exposePaintedItems() in its constructor. Main thread only.
class PaintedItems {
 public:
  virtual ~PaintedItems() = default;

  virtual QAccessible::Role listRole() const = 0;
  virtual QAccessible::Role itemRole() const = 0;
  virtual int itemCount() const = 0;
  virtual QString itemName(int index) const = 0;
  // In the widget's coordinates; items past the widget's edges are reported as hidden.
  virtual QRect itemRect(int index) const = 0;
  virtual bool itemSelected(int index) const = 0;
  // Items chosen one of many, as radio buttons are, report their selection as checked.
  virtual bool itemsAreChoices() const { return false; }
  // The item that keyboard focus is on while the widget has focus, if any.
  virtual bool itemFocused(int /*index*/) const { return false; }
  // What a click on the item does.
  virtual void pressItem(int index) = 0;
};

// What a key does to painted items whose keyboard focus is on item `focused` of `count`:
// Left and Right move the focus by one and Home and End to either end (`press` false), Space,
// Return and Enter press the item in focus. Nothing for other keys or with modifiers held.
struct ItemKeyAction {
  bool press;
  int index;
};
std::optional<ItemKeyAction> itemKeyAction(const QKeyEvent& key, int focused, int count);

// Lets assistive technology see the items of every PaintedItems widget. Idempotent.
void exposePaintedItems();

// Tells assistive technology that `widget`'s items changed in number or order.
void announcePaintedItemsChanged(QWidget* widget);

// Tells assistive technology that the keyboard focus is on `widget`'s item `index`.
void announcePaintedItemFocused(QWidget* widget, int index);

// Tells assistive technology that the `changed` states of `widget`'s item `index` changed.
void announcePaintedItemState(QWidget* widget, int index, QAccessible::State changed);

}  // namespace ui
