#pragma once

class QScreen;

// What the program's floating windows (camera bubble, region picker, annotation sheet) need
// of the desktop they stand on.
namespace host {

// The screen an overlay covers: the one with the program's focused window, else the
// primary screen; null when there is no screen at all.
QScreen* mainScreen();

// Whether a compositing manager runs on the X display (the owner of the
// _NET_WM_CM_S<screen> selection), so that windows can be translucent. Without one, a
// translucent window shows black where it is not painted. Asks the server now; false when
// no X server is reachable. Main thread.
bool compositorRunning();

}  // namespace host
