#pragma once

// The user's hands and eyes on the test desktop: pointer and keys through xdotool, colours
// read back from the screen.
#include <cstdlib>

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QStringList>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include "support/run_task.h"

namespace host::testing {

// Runs xdotool with `arguments`, each one xdotool word.
inline void xdotool(const QStringList& arguments) {
  ASSERT_EQ(QProcess::execute("xdotool", arguments), 0) << arguments.join(' ').toStdString();
}

// A left-button drag in global points through a point half way, so the moves are seen.
inline void drag(QPoint from, QPoint to) {
  const QPoint middle = (from + to) / 2;
  xdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1",
           "mousemove", QString::number(middle.x()), QString::number(middle.y()), "mousemove",
           QString::number(to.x()), QString::number(to.y()), "mouseup", "1"});
}

// Waits until `window` is on screen, painted and has the keyboard.
inline bool waitUntilActive(QWidget& window) {
  return testing_support::processEventsUntil([&] {
    return window.isVisible() && window.windowHandle() != nullptr &&
           window.windowHandle()->isExposed() && window.isActiveWindow();
  });
}

// Lets the window manager and the X server finish what the last requests started.
inline void settle() {
  testing_support::processEventsUntil([] { return false; }, std::chrono::milliseconds(300));
}

inline QImage screenshot() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }

// Whether two colours are the same within `tolerance` per channel.
inline bool near(const QColor& actual, const QColor& expected, int tolerance = 12) {
  return std::abs(actual.red() - expected.red()) <= tolerance &&
         std::abs(actual.green() - expected.green()) <= tolerance &&
         std::abs(actual.blue() - expected.blue()) <= tolerance;
}

}  // namespace host::testing
