// The global hot keys on a real X server, pressed through XTest: which combinations reach
// the application, once per press, under lock keys, layout changes and a rival grab.
#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <memory>
#include <string>
#include <vector>

#include <QProcess>
#include <QStringList>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/app/hotkey_center.h"
#include "support/run_task.h"
#include "tests/host_exclusive/application_end.h"

namespace host {
namespace {

using ::testing::ElementsAre;

// Runs xdotool with `arguments`; each argument is one xdotool word.
void xdotool(const QStringList& arguments) {
  ASSERT_EQ(QProcess::execute("xdotool", arguments), 0) << arguments.join(' ').toStdString();
}

void press(const QString& keys) { xdotool({"key", keys}); }

// Another X client that holds Super+Alt with one key, as a rival program would.
class RivalGrab {
 public:
  explicit RivalGrab(xcb_keysym_t keysym) : connection_(xcb_connect(nullptr, nullptr)) {
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection_);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    xcb_generic_error_t* error = xcb_request_check(
        connection_, xcb_grab_key_checked(connection_, 1, root, XCB_MOD_MASK_ANY, codes[0],
                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    grabbed_ = error == nullptr;
    std::free(error);
    std::free(codes);
    xcb_key_symbols_free(symbols);
  }
  ~RivalGrab() { xcb_disconnect(connection_); }
  bool grabbed() const { return grabbed_; }

 private:
  xcb_connection_t* connection_;
  bool grabbed_ = false;
};

class HotkeyCenterTest : public ::testing::Test {
 protected:
  // A bridge whose hot keys are the real ones; `center` is left pointing at them.
  void startBridge() {
    CaptureServices services;
    services.makeHotkeys = [this](HotkeyActions actions) {
      auto made = HotkeyCenter::create(std::move(actions));
      center = made.get();
      return made;
    };
    app.startBridge(std::move(services));
    ASSERT_NE(center, nullptr);
  }

  // Presses Super+Alt+`key` as a marker and waits until `call` has arrived: whatever the
  // presses before it caused has arrived by then, as the server keeps their order.
  void settleWith(const QString& key, const std::string& call) {
    press("super+alt+" + key);
    EXPECT_TRUE(testing_support::processEventsUntil(
        [&] { return !calls.empty() && calls.back() == call; }))
        << "no " << call;
  }

  testing::ApplicationEnd app;
  std::vector<std::string>& calls = app.hostCalls;
  HotkeyCenter* center = nullptr;
};

TEST_F(HotkeyCenterTest, EachKeySendsItsCallOnceAndOtherModifiersNothing) {
  startBridge();
  EXPECT_THAT(center->grabbedIds(), ElementsAre(HotkeyCenter::kToggle, HotkeyCenter::kPause,
                                                HotkeyCenter::kScrap));

  press("super+alt+r");
  press("super+alt+BackSpace");
  settleWith("p", "hotkeyPause");
  EXPECT_THAT(calls, ElementsAre("hotkeyToggle", "hotkeyScrap", "hotkeyPause"));

  calls.clear();
  for (const char* other : {"ctrl+alt+r", "alt+BackSpace", "super+BackSpace", "super+r",
                            "alt+p", "super+alt+ctrl+r", "super+alt+shift+r"}) {
    press(other);
  }
  settleWith("p", "hotkeyPause");
  EXPECT_THAT(calls, ElementsAre("hotkeyPause"));
}

TEST_F(HotkeyCenterTest, LockKeysDoNotStopTheKeys) {
  startBridge();
  for (const QStringList& locks :
       {QStringList{"Num_Lock"}, QStringList{"Caps_Lock"}, QStringList{"Num_Lock", "Caps_Lock"}}) {
    calls.clear();
    for (const QString& lock : locks) press(lock);
    press("super+alt+r");
    settleWith("p", "hotkeyPause");
    for (const QString& lock : locks) press(lock);  // off again
    EXPECT_THAT(calls, ElementsAre("hotkeyToggle", "hotkeyPause"))
        << locks.join('+').toStdString();
  }
}

TEST_F(HotkeyCenterTest, AKeyHeldDownSendsOneCall) {
  startBridge();
  // Long enough for the server's auto-repeat to start (it waits 660 ms by default).
  xdotool({"keydown", "super+alt+r", "sleep", "1.5", "keyup", "super+alt+r"});
  settleWith("p", "hotkeyPause");
  EXPECT_THAT(calls, ElementsAre("hotkeyToggle", "hotkeyPause"));
}

TEST_F(HotkeyCenterTest, AKeyAnotherProgramHoldsIsSkippedAndTheOthersWork) {
  RivalGrab rival(XK_p);
  ASSERT_TRUE(rival.grabbed());
  startBridge();
  EXPECT_THAT(center->grabbedIds(), ElementsAre(HotkeyCenter::kToggle, HotkeyCenter::kScrap));

  press("super+alt+p");
  press("super+alt+r");
  settleWith("BackSpace", "hotkeyScrap");
  EXPECT_THAT(calls, ElementsAre("hotkeyToggle", "hotkeyScrap"));
}

TEST_F(HotkeyCenterTest, KeysFollowAChangeOfLayout) {
  startBridge();
  // Dvorak puts "r" where "o" was and "p" where "r" was.
  ASSERT_EQ(QProcess::execute("setxkbmap", {"dvorak"}), 0);
  struct RestoreLayout {
    ~RestoreLayout() { QProcess::execute("setxkbmap", {"us"}); }
  } restoreLayout;
  // The notice of the new layout reaches the centre through the main loop; until it has
  // been read, "r" is not grabbed under its new key code.
  testing_support::processEventsUntil([] { return false; }, std::chrono::milliseconds(300));

  press("super+alt+r");
  settleWith("p", "hotkeyPause");
  EXPECT_THAT(calls, ElementsAre("hotkeyToggle", "hotkeyPause"));
}

TEST_F(HotkeyCenterTest, DestroyingTheCentreReleasesTheKeys) {
  startBridge();
  app.stopBridge();
  RivalGrab rival(XK_r);
  EXPECT_TRUE(rival.grabbed());
}

}  // namespace
}  // namespace host
