#pragma once

#include <memory>

#include <QWidget>

class QStackedWidget;

namespace core {
class AppCore;
}

namespace ui {

class Navigation;
class Navigator;
class ThemeFollower;

// The root of the interface, filling the main window's content: the theme of this desktop,
// which it follows while the program runs, its catalogue, and the navigator with its home
// page at the bottom. Owns the application core, which outlives every page. Main thread
// only.
class BrevantaApp : public QWidget {
 public:
  BrevantaApp(std::unique_ptr<core::AppCore> app, QWidget* parent);
  ~BrevantaApp() override;

  core::AppCore& app() const { return *app_; }
  Navigator& navigator() const { return *navigator_; }
  Navigation& navigation() const { return *navigation_; }

 private:
  void buildLayout();

  std::unique_ptr<core::AppCore> app_;
  QStackedWidget* stack_ = nullptr;
  std::unique_ptr<Navigator> navigator_;
  std::unique_ptr<Navigation> navigation_;
  std::unique_ptr<ThemeFollower> theme_;
};

}  // namespace ui
