#pragma once

struct xcb_connection_t;

namespace host::xcb {

// Qt's own connection to the X server; null when Qt runs on no X server. Requests sent on
// it reach the server in order with Qt's own (a property written here after Qt wrote it
// stays), and a grab made on it counts every Qt window as the grabbing client's. Main
// thread only; Qt owns it.
xcb_connection_t* toolkitConnection();

}  // namespace host::xcb
