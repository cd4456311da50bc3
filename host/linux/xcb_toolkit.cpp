/*
 * Asks Qt's running application for its X11 native interface and returns that interface's
 * connection, or null when there is none.
 */
#include "host/linux/xcb_toolkit.h"

#include <QGuiApplication>

namespace host::xcb {

xcb_connection_t* toolkitConnection() {
  const auto* x11 = qGuiApp != nullptr
                        ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                        : nullptr;
  return x11 != nullptr ? x11->connection() : nullptr;
}

}  // namespace host::xcb
