/*
 * Lists the window manager's managed client windows front to back, with their place, size, role,
 * class, title and pid. Ewmh sets up the EWMH atoms for one connection and wipes them when it
 * goes. viewableClientWindows sends every request for every window in the stacking list first,
 * then reads the replies in the same order. It keeps only windows that are still there and
 * viewable. Each helper reads one reply and releases what xcb allocated for it.
 */
#include "host/linux/xcb_windows.h"

#include <algorithm>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>
#include <xcb/xcb_icccm.h>

#include "host/linux/xcb_connection.h"

namespace host::xcb {
namespace {

// The EWMH atoms of one connection, released when done.
class Ewmh {
 public:
  // A zero from the reply call leaves ready_ false, so the destructor never wipes a structure that
  // was never filled.
  explicit Ewmh(const Connection& connection) {
    ready_ = xcb_ewmh_init_atoms_replies(
                 &ewmh_, xcb_ewmh_init_atoms(connection.get(), &ewmh_), nullptr) != 0;
  }
  ~Ewmh() {
    if (ready_) xcb_ewmh_connection_wipe(&ewmh_);
  }
  Ewmh(const Ewmh&) = delete;
  Ewmh& operator=(const Ewmh&) = delete;

  bool ready() const { return ready_; }
  xcb_ewmh_connection_t* get() { return &ewmh_; }

 private:
  xcb_ewmh_connection_t ewmh_{};
  bool ready_ = false;
};

// Empty when the stacking property cannot be read, which leaves viewableClientWindows with nothing
// to report.
std::vector<std::uint32_t> stackingList(Ewmh& ewmh) {
  xcb_ewmh_get_windows_reply_t list;
  if (xcb_ewmh_get_client_list_stacking_reply(
          ewmh.get(), xcb_ewmh_get_client_list_stacking(ewmh.get(), 0), &list, nullptr) == 0) {
    return {};
  }
  std::vector<std::uint32_t> windows(list.windows, list.windows + list.windows_len);
  xcb_ewmh_get_windows_reply_wipe(&list);
  std::reverse(windows.begin(), windows.end());  // the list runs bottom to top
  return windows;
}

// Only the first atom of the type list decides. For example, [DIALOG, NORMAL] gives dialog, while
// [UTILITY, NORMAL] and an empty list give other.
WindowRole roleOf(Ewmh& ewmh, xcb_get_property_cookie_t cookie) {
  xcb_ewmh_get_atoms_reply_t types;
  if (xcb_ewmh_get_wm_window_type_reply(ewmh.get(), cookie, &types, nullptr) == 0) {
    return WindowRole::normal;  // untyped managed windows are normal windows
  }
  WindowRole role = WindowRole::other;
  if (types.atoms_len > 0) {
    if (types.atoms[0] == ewmh.get()->_NET_WM_WINDOW_TYPE_NORMAL) role = WindowRole::normal;
    if (types.atoms[0] == ewmh.get()->_NET_WM_WINDOW_TYPE_DIALOG) role = WindowRole::dialog;
  }
  xcb_ewmh_get_atoms_reply_wipe(&types);
  return role;
}

// Only the class part is kept. A reply without a class name still gets wiped and yields nullopt.
std::optional<std::string> classOf(xcb_connection_t* connection,
                                   xcb_get_property_cookie_t cookie) {
  xcb_icccm_get_wm_class_reply_t reply;
  if (xcb_icccm_get_wm_class_reply(connection, cookie, &reply, nullptr) == 0) return std::nullopt;
  std::optional<std::string> result;
  if (reply.class_name != nullptr) result = reply.class_name;
  xcb_icccm_get_wm_class_reply_wipe(&reply);
  return result;
}

// Both replies are read whichever one is used, so neither cookie is left unread. WM_NAME is used
// only when _NET_WM_NAME is missing or empty. For example, an empty _NET_WM_NAME with WM_NAME
// "xterm" gives "xterm".
std::string titleOf(Ewmh& ewmh, xcb_get_property_cookie_t netName,
                    xcb_get_property_cookie_t icccmName) {
  xcb_ewmh_get_utf8_strings_reply_t utf8;
  std::string title;
  if (xcb_ewmh_get_wm_name_reply(ewmh.get(), netName, &utf8, nullptr) != 0) {
    title.assign(utf8.strings, utf8.strings_len);
    xcb_ewmh_get_utf8_strings_reply_wipe(&utf8);
  }
  xcb_icccm_get_text_property_reply_t text;
  if (xcb_icccm_get_wm_name_reply(ewmh.get()->connection, icccmName, &text, nullptr) != 0) {
    // The WM_NAME bytes are copied as they are; no encoding conversion is made.
    if (title.empty()) title.assign(text.name, text.name_len);
    xcb_icccm_get_text_property_reply_wipe(&text);
  }
  // Some clients end the property with a terminating zero.
  while (!title.empty() && title.back() == '\0') title.pop_back();
  return title;
}

// The requests of one window, all sent before any reply is read, so a long list costs
// one round trip rather than several per window.
struct Pending {
  std::uint32_t id;
  xcb_get_window_attributes_cookie_t attributes;
  xcb_get_geometry_cookie_t geometry;
  // Where the window's own 0,0 lies in root-window coordinates, which places it without its frame.
  xcb_translate_coordinates_cookie_t origin;
  xcb_get_property_cookie_t type, windowClass, netName, icccmName, pid;
};

}  // namespace

std::vector<ClientWindow> viewableClientWindows(const Connection& connection) {
  // Ewmh must outlive every helper call below, since they all read its atoms and connection.
  Ewmh ewmh(connection);
  if (!ewmh.ready()) return {};
  xcb_connection_t* c = connection.get();
  std::vector<Pending> pending;
  // This loop only sends requests; no reply is read until every window's requests are out.
  for (const std::uint32_t id : stackingList(ewmh)) {
    pending.push_back({id, xcb_get_window_attributes(c, id), xcb_get_geometry(c, id),
                       xcb_translate_coordinates(c, id, connection.root(), 0, 0),
                       xcb_ewmh_get_wm_window_type(ewmh.get(), id),
                       xcb_icccm_get_wm_class(c, id), xcb_ewmh_get_wm_name(ewmh.get(), id),
                       xcb_icccm_get_wm_name(c, id), xcb_ewmh_get_wm_pid(ewmh.get(), id)});
  }
  std::vector<ClientWindow> windows;
  for (const Pending& p : pending) {
    // Every reply is collected, even for windows that are skipped, so none is left queued.
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, p.attributes, nullptr));
    const Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, p.geometry, nullptr));
    const Reply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c, p.origin, nullptr));
    ClientWindow window;
    window.id = p.id;
    window.role = roleOf(ewmh, p.type);
    window.windowClass = classOf(c, p.windowClass);
    window.title = titleOf(ewmh, p.netName, p.icccmName);
    // A pid reply that fails leaves pid absent rather than 0.
    if (std::uint32_t pid = 0; xcb_ewmh_get_wm_pid_reply(ewmh.get(), p.pid, &pid, nullptr) != 0) {
      window.pid = pid;
    }
    if (!attributes || !geometry || !origin) continue;  // closed while we asked
    // Viewable means the window is mapped and so are all its ancestors. A window on another
    // desktop or one that is minimised fails this and is dropped.
    if (attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
    window.x = origin->dst_x;
    window.y = origin->dst_y;
    // Geometry width and height exclude the window's border, matching the frame described in
    // ClientWindow.
    window.width = geometry->width;
    window.height = geometry->height;
    windows.push_back(std::move(window));
  }
  return windows;
}

}  // namespace host::xcb
