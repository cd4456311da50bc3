#pragma once

#include <chrono>

#include <QTimer>
#include <QWidget>

class QLabel;

namespace ui {

// The main window's one transient message: a floating bar along the window's bottom edge
// (the theme's snack bar: on-surface background, surface text at 12.5 px, radius 8). It
// stays 4 s; a newer message replaces the shown one and starts the 4 s again. It takes no
// clicks and no focus, and screen readers hear its text as an alert. Main thread only.
class SnackBar final : public QWidget {
 public:
  static constexpr std::chrono::milliseconds kDuration{4000};

  // The bar of the window that holds `anywhere`: a widget of the main window or of a dialog
  // over it (a dialog's bar is its parent window's). Made on first use as a child of that
  // window; nullptr for nullptr.
  static SnackBar* of(QWidget* anywhere);

  void showMessage(const QString& text);
  QString text() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  explicit SnackBar(QWidget* window);
  void place();

  QLabel* label_;
  QTimer timer_;
};

// SnackBar::of(anywhere)->showMessage(text).
void showSnackBar(QWidget* anywhere, const QString& text);

}  // namespace ui
