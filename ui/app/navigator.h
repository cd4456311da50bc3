#pragma once

#include <functional>
#include <vector>

#include <QObject>
#include <QPointer>

class QStackedWidget;
class QWidget;

// The stack of pages in the main window's content.
namespace ui {

// The home page at the bottom and the pages pushed over it, shown one at a time in a
// stacked widget. A pushed page is left by pop(): its back button, Alt+Left, or the mouse's
// back button anywhere on it. Main thread only.
class Navigator : public QObject {
 public:
  // Pages are shown in `stack`, which must outlive the navigator.
  explicit Navigator(QStackedWidget& stack);
  ~Navigator() override;

  // The bottom page, which pop() never removes. Owned by the stack.
  void setHome(QWidget* page);
  // Shows `page` over the current one and gives it the focus; the stack owns it from now
  // on. `onRemoved` runs once the page has left the stack; the page is deleted after it,
  // when the event loop next turns.
  void push(QWidget* page, std::function<void()> onRemoved = {});
  // Removes the top page unless it is the home page: it leaves the stack, the page below
  // takes the focus, the top page's continuation runs (a failing one is logged), and the
  // page is deleted later.
  void pop();

  // 1 while only the home page is shown.
  int depth() const;
  QWidget* top() const;

 protected:
  // Alt+Left and the mouse's back button on a pushed page.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Page {
    QPointer<QWidget> widget;
    std::function<void()> onRemoved;
  };

  QStackedWidget& stack_;
  std::vector<Page> pages_;  // bottom first
};

}  // namespace ui
