#pragma once

#include <functional>

#include <QString>
#include <QWidget>

class QLabel;

namespace ui {

class ThemedIconButton;

// The bar across the top of a pushed page: a back arrow at the start, then the page's
// title, on the theme's app-bar colours with a 1-pixel line along the bottom. Main thread
// only.
class AppBar final : public QWidget {
 public:
  // `backName` is the back arrow's tooltip and accessible name (the page it returns to);
  // `onBack` runs, guarded, when it is pressed.
  AppBar(const QString& title, const QString& backName, std::function<void()> onBack,
         QWidget* parent = nullptr);

  ThemedIconButton& backButton() const { return *back_; }
  QLabel& title() const { return *title_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ThemedIconButton* back_{};
  QLabel* title_{};
};

}  // namespace ui
