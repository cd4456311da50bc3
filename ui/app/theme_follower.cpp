#include "ui/app/theme_follower.h"

#include <QDialog>
#include <QWidget>

#include "ui/app/theme_cross_fade.h"
#include "ui/kit/appearance.h"

namespace ui {

ThemeFollower::ThemeFollower(QWidget& root, QDBusConnection bus)
    : root_(root), desktop_(std::move(bus), [this] { follow(); }) {}

void ThemeFollower::follow() {
  const bool animate = answered_;
  answered_ = true;
  const Brightness wanted = desktop_.preference().value_or(systemBrightness());
  if (wanted == currentTheme().brightness) return;
  if (animate) {
    QWidget& window = *root_.window();
    ThemeCrossFade::over(window);
    for (QDialog* dialog : window.findChildren<QDialog*>()) {
      if (dialog->isVisible()) ThemeCrossFade::over(*dialog);
    }
  }
  installTheme(brevantaTheme(wanted));
}

}  // namespace ui
