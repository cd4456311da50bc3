#pragma once

class QWidget;

// Where presses, moves and releases of the pointer go over the program's own top-level
// windows, beyond what Qt decides. Each call needs the window made (it makes it when there
// is none) and lasts as long as its native window. Nothing happens without an X server.
// Main thread.
namespace host {

// Makes `window` swallow the pointer: what happens over it reaches neither the program nor
// the windows below it, unless another window of the program holds the pointer, which then
// gets it. A window that only shows a picture over the desktop wants this.
void swallowPointer(QWidget& window);

}  // namespace host
