#include "host/linux/xcb_hotkeys.h"

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
// The XKB header names a field `explicit`, which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <algorithm>
#include <array>
#include <initializer_list>

#include "base/log.h"

namespace host::xcb {

namespace {

// The modifier bits a key event's state may carry; the rest are pointer buttons.
constexpr std::uint16_t kModifierBits = 0xff;

// The mask of the modifier that one of `keysyms` is mapped to, or `fallback` when the
// layout maps none of them (the usual place of that modifier).
std::uint16_t modifierMaskOf(xcb_connection_t* connection, xcb_key_symbols_t* symbols,
                             std::initializer_list<xcb_keysym_t> keysyms,
                             std::uint16_t fallback) {
  const Reply<xcb_get_modifier_mapping_reply_t> mapping(xcb_get_modifier_mapping_reply(
      connection, xcb_get_modifier_mapping(connection), nullptr));
  if (!mapping) return fallback;
  const xcb_keycode_t* modifierKeys = xcb_get_modifier_mapping_keycodes(mapping.get());
  const int perModifier = mapping->keycodes_per_modifier;
  for (const xcb_keysym_t keysym : keysyms) {
    const Reply<xcb_keycode_t> keycodes(xcb_key_symbols_get_keycode(symbols, keysym));
    if (!keycodes) continue;
    for (int modifier = 0; modifier < 8; ++modifier) {
      for (int slot = 0; slot < perModifier; ++slot) {
        const xcb_keycode_t held = modifierKeys[modifier * perModifier + slot];
        if (held == 0) continue;
        for (const xcb_keycode_t* code = keycodes.get(); *code != XCB_NO_SYMBOL; ++code) {
          if (*code == held) return static_cast<std::uint16_t>(1U << modifier);
        }
      }
    }
  }
  return fallback;
}

}  // namespace

void HotkeyGrabs::KeySymbolsFree::operator()(xcb_key_symbols_t* symbols) const noexcept {
  xcb_key_symbols_free(symbols);
}

std::unique_ptr<HotkeyGrabs> HotkeyGrabs::open(std::vector<HotkeySpec> keys) {
  std::unique_ptr<HotkeyGrabs> grabs(new HotkeyGrabs(Connection::open(), std::move(keys)));
  grabs->enableKeyboardExtension();
  grabs->grabAll();
  return grabs;
}

HotkeyGrabs::HotkeyGrabs(Connection connection, std::vector<HotkeySpec> keys)
    : connection_(std::move(connection)), keys_(std::move(keys)) {}

HotkeyGrabs::~HotkeyGrabs() {
  if (failed()) return;
  releaseAll();
  xcb_flush(connection_.get());
}

int HotkeyGrabs::fileDescriptor() const { return xcb_get_file_descriptor(connection_.get()); }

bool HotkeyGrabs::failed() const { return xcb_connection_has_error(connection_.get()) != 0; }

std::vector<std::uint32_t> HotkeyGrabs::grabbedIds() const {
  std::vector<std::uint32_t> ids;
  for (const HotkeySpec& key : keys_) {
    const bool grabbed = std::ranges::any_of(
        grabbed_, [&](const auto& entry) { return entry.second == key.id; });
    if (grabbed) ids.push_back(key.id);
  }
  return ids;
}

void HotkeyGrabs::enableKeyboardExtension() {
  xcb_connection_t* c = connection_.get();
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_xkb_id);
  if (extension == nullptr || !extension->present) return;
  const Reply<xcb_xkb_use_extension_reply_t> use(xcb_xkb_use_extension_reply(
      c, xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr));
  if (!use || !use->supported) return;
  keyboardEventBase_ = extension->first_event;

  // Without this, a held key repeats as release-and-press pairs that look like presses.
  const Reply<xcb_xkb_per_client_flags_reply_t> flags(xcb_xkb_per_client_flags_reply(
      c,
      xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD,
                               XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                               XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0),
      nullptr));
  if (!flags || !(flags->supported & XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT)) {
    base::debugLog("hot keys: the X server cannot tell auto-repeat apart; a held key repeats");
  }

  // A client that uses XKB no longer gets the core notice of a new keyboard (a layout
  // switch), so ask for XKB's own.
  constexpr std::uint16_t kEvents =
      XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
  constexpr std::uint16_t kMapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
                                      XCB_XKB_MAP_PART_MODIFIER_MAP;
  xcb_xkb_select_events(c, XCB_XKB_ID_USE_CORE_KBD, kEvents, 0, kEvents, kMapParts, kMapParts,
                        nullptr);
}

HotkeyGrabs::Masks HotkeyGrabs::resolveMasks() const {
  xcb_connection_t* c = connection_.get();
  Masks masks;
  masks.required = modifierMaskOf(c, symbols_.get(), {XK_Super_L, XK_Super_R}, XCB_MOD_MASK_4) |
                   modifierMaskOf(c, symbols_.get(), {XK_Alt_L, XK_Alt_R}, XCB_MOD_MASK_1);
  masks.numLock = modifierMaskOf(c, symbols_.get(), {XK_Num_Lock}, XCB_MOD_MASK_2);
  return masks;
}

void HotkeyGrabs::grabAll() {
  symbols_.reset(xcb_key_symbols_alloc(connection_.get()));
  masks_ = resolveMasks();
  for (const HotkeySpec& key : keys_) {
    if (!grab(key)) base::debugLog("hot keys: a key is held by another program; skipped");
  }
  xcb_flush(connection_.get());
}

void HotkeyGrabs::releaseAll() {
  for (const auto& [keycode, id] : grabbed_) {
    xcb_ungrab_key(connection_.get(), keycode, connection_.root(), XCB_MOD_MASK_ANY);
  }
  grabbed_.clear();
  held_.clear();
}

bool HotkeyGrabs::grab(const HotkeySpec& key) {
  xcb_connection_t* c = connection_.get();
  const Reply<xcb_keycode_t> keycodes(xcb_key_symbols_get_keycode(symbols_.get(), key.keysym));
  if (!keycodes) return true;  // the layout has no such key: nothing to grab, nothing refused
  const std::array<std::uint16_t, 4> locks{0, XCB_MOD_MASK_LOCK, masks_.numLock,
                                           static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK |
                                                                      masks_.numLock)};
  std::vector<std::uint8_t> codes;
  std::vector<xcb_void_cookie_t> cookies;
  for (const xcb_keycode_t* code = keycodes.get(); *code != XCB_NO_SYMBOL; ++code) {
    if (std::ranges::find(codes, *code) != codes.end()) continue;
    codes.push_back(*code);
    for (const std::uint16_t lock : locks) {
      cookies.push_back(xcb_grab_key_checked(c, 1, connection_.root(),
                                             masks_.required | lock, *code,
                                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
  }
  bool refused = false;
  for (const xcb_void_cookie_t cookie : cookies) {
    // Every cookie is checked, so that no error is left to arrive as an event.
    const Reply<xcb_generic_error_t> error(xcb_request_check(c, cookie));
    refused = refused || error != nullptr;
  }
  for (const std::uint8_t code : codes) {
    if (refused) {
      // Only this client's own grabs are released; the other program keeps its key.
      for (const std::uint16_t lock : locks) {
        xcb_ungrab_key(c, code, connection_.root(), masks_.required | lock);
      }
    } else {
      grabbed_[code] = key.id;
    }
  }
  return !refused;
}

std::optional<std::uint32_t> HotkeyGrabs::pressedId(std::uint8_t keycode, std::uint16_t state) {
  const std::uint16_t held =
      state & kModifierBits & ~(XCB_MOD_MASK_LOCK | masks_.numLock);
  const auto found = grabbed_.find(keycode);
  if (found == grabbed_.end() || held != masks_.required) return std::nullopt;
  if (std::ranges::find(held_, keycode) != held_.end()) return std::nullopt;  // auto-repeat
  held_.push_back(keycode);
  return found->second;
}

std::vector<std::uint32_t> HotkeyGrabs::takePresses() {
  std::vector<std::uint32_t> presses;
  for (;;) {
    bool mappingChanged = false;
    while (const Reply<xcb_generic_event_t> event{xcb_poll_for_event(connection_.get())}) {
      const std::uint8_t type = event->response_type & 0x7f;
      if (type == XCB_KEY_PRESS) {
        const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event.get());
        if (const auto id = pressedId(press->detail, press->state)) presses.push_back(*id);
      } else if (type == XCB_KEY_RELEASE) {
        const auto* release = reinterpret_cast<const xcb_key_release_event_t*>(event.get());
        std::erase(held_, release->detail);
      } else if (type == XCB_MAPPING_NOTIFY) {
        const auto* notice = reinterpret_cast<const xcb_mapping_notify_event_t*>(event.get());
        mappingChanged = mappingChanged || notice->request != XCB_MAPPING_POINTER;
      } else if (keyboardEventBase_ != 0 && type == keyboardEventBase_) {
        // Every XKB event shares one number; the kind is in the second byte.
        const std::uint8_t kind = reinterpret_cast<const std::uint8_t*>(event.get())[1];
        mappingChanged = mappingChanged || kind == XCB_XKB_NEW_KEYBOARD_NOTIFY ||
                         kind == XCB_XKB_MAP_NOTIFY;
      }
    }
    if (!mappingChanged) return presses;
    // Regrabbing talks to the server, which may queue further events meanwhile: they are
    // read in the next round rather than left for a wake-up that may not come.
    releaseAll();
    grabAll();
  }
}

}  // namespace host::xcb
