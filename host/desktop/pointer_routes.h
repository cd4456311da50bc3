#pragma once

class QWidget;

// Where presses, moves and releases of the pointer go over the program's own top-level
// windows, beyond what Qt decides. Each call needs the window made (it makes it when there
// is none) and lasts as long as its native window. Nothing happens without an X server.
// Main thread.
namespace host {

// Lets the pointer through `window` to whatever lies below it; the window keeps the
// keyboard, which Qt::WindowTransparentForInput would take from it too.
void letPointerThrough(QWidget& window);

// Makes `window` swallow the pointer: what happens over it reaches neither the program nor
// the windows below it, unless another window holds the pointer (holdPointer), which then
// gets it. A window that only shows a picture over the desktop wants this.
void swallowPointer(QWidget& window);

// Holds the pointer for `window`, which must be on screen: every press, move and release
// over other programs' windows, the desktop and windows that swallow the pointer goes to
// it, while the program's other windows still get theirs. False when the pointer cannot
// be held now (another program holds it).
bool holdPointer(QWidget& window);
// Lets go of the pointer that holdPointer held. Hiding the window lets go of it too.
void releasePointer();

}  // namespace host
