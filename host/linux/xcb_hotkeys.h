#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "host/linux/xcb_connection.h"

struct _XCBKeySymbols;  // xcb_key_symbols_t

// Global hot keys of the X server: passive key grabs on the root window, held on a
// connection of their own.
namespace host::xcb {

// A key held with Super and Alt, named by its key symbol (X11/keysymdef.h), and the id its
// presses are reported with.
struct HotkeySpec {
  std::uint32_t id = 0;
  std::uint32_t keysym = 0;
};

class HotkeyGrabs {
 public:
  // Connects to the display, asks for key presses without auto-repeat and grabs every key
  // of `keys` with Super+Alt, also with Caps Lock and Num Lock on. A key that another
  // client already holds in any of these forms is skipped. Throws CaptureError when no
  // display is reachable.
  static std::unique_ptr<HotkeyGrabs> open(std::vector<HotkeySpec> keys);
  // Releases every grab.
  ~HotkeyGrabs();

  HotkeyGrabs(const HotkeyGrabs&) = delete;
  HotkeyGrabs& operator=(const HotkeyGrabs&) = delete;

  // Becomes readable when the server has sent something.
  int fileDescriptor() const;
  // Handles everything the server has sent and returns the ids of the keys pressed, in
  // order: a key held down counts once, however long it is held. A change of the keyboard
  // mapping or layout grabs the keys again under their new key codes. Empty (for good)
  // once the connection has failed.
  std::vector<std::uint32_t> takePresses();
  bool failed() const;

  // The ids grabbed at this moment, in the order of `keys`.
  std::vector<std::uint32_t> grabbedIds() const;

 private:
  struct KeySymbolsFree {
    void operator()(_XCBKeySymbols* symbols) const noexcept;
  };
  struct Masks {
    std::uint16_t required = 0;  // Super and Alt
    std::uint16_t numLock = 0;
  };

  HotkeyGrabs(Connection connection, std::vector<HotkeySpec> keys);
  void enableKeyboardExtension();
  void grabAll();
  void releaseAll();
  Masks resolveMasks() const;
  // Grabs one key under all its key codes; false (with nothing left grabbed) when any
  // grab was refused.
  bool grab(const HotkeySpec& key);
  std::optional<std::uint32_t> pressedId(std::uint8_t keycode, std::uint16_t state);

  Connection connection_;
  std::vector<HotkeySpec> keys_;
  std::unique_ptr<_XCBKeySymbols, KeySymbolsFree> symbols_;
  std::uint8_t keyboardEventBase_ = 0;  // first event number of XKB; 0 without XKB
  Masks masks_;
  std::map<std::uint8_t, std::uint32_t> grabbed_;  // key code → id
  std::vector<std::uint8_t> held_;                 // grabbed key codes now down
};

}  // namespace host::xcb
