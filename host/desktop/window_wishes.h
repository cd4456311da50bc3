#pragma once

class QWidget;

// What the program asks of the window manager for its own top-level windows beyond what Qt
// says. Each wish is written on the window's native window, which it makes when there is
// none; call it before the window is shown, since the window manager reads it when the
// window is mapped, and again whenever Qt makes the native window anew (QWidget::setScreen
// does). Without an X server there is nothing to ask. Main thread.
namespace host {

// Shows `window` on every virtual desktop.
void showOnAllDesktops(QWidget& window);

// Makes `window` a desktop window (_NET_WM_WINDOW_TYPE_DESKTOP): the window managers keep
// such windows in the bottom layer, under every other window, whatever has the focus and
// on whichever monitor, and leave them out of task bars and window lists.
void standAsDesktop(QWidget& window);

}  // namespace host
