/*
 * Brings every main window forward, once just after the event loop starts and again whenever
 * another launch signals showRequested through the instance claim. A window whose frame overlaps
 * no screen is centred first.
 */
#include "host/app/app_shell.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "host/app/main_window.h"
#include "host/app/single_instance.h"

namespace host {

namespace {

// A window on a screen that is gone matches nothing here; with no screens at all the result is
// false.
bool liesOnAnyScreen(const QRect& frame) {
  for (const QScreen* screen : QGuiApplication::screens()) {
    if (screen->geometry().intersects(frame)) return true;
  }
  return false;
}

}  // namespace

AppShell::AppShell(SingleInstance& instance) {
  connect(&instance, &SingleInstance::showRequested, this, &AppShell::showMainWindow);
  // Runs once the event loop has started, that is when launching has finished.
  QTimer::singleShot(0, this, &AppShell::showMainWindow);
}

void AppShell::showMainWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* window = qobject_cast<MainWindow*>(widget);
    if (window == nullptr) continue;
    if (!liesOnAnyScreen(window->frameGeometry())) window->centreOnScreen();
    window->bringToFront();
  }
}

}  // namespace host
