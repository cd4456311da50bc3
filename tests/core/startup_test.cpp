/*
 * Tests AppCore as a whole, with a FakeHost on the capture channel, a temporary home and the real
 * event loop. Prefs are read synchronously in the constructor, while recorder init and the control
 * socket come up asynchronously. The tests drive the loop with processEventsUntil and then talk to
 * the socket, or to editor sessions, as a client would.
 */
#include <filesystem>
#include <memory>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/files.h"
#include "core/model/sidecar_editor.h"
#include "core/startup.h"
#include "engine/platform_views.h"
#include "fake_host.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/temporary_home.h"
#include "tests/core/control/control_client.h"
#include "tests/core/editor/storyboard_store_fixture.h"
#include "tests/core/recorder/recorder_store_fixture.h"

namespace {

namespace fs = std::filesystem;
using core::RecorderPhase;
using testing_support::ControlClient;
using testing_support::grants;
using testing_support::processEventsUntil;
using testing_support::sourceValue;

// The app side of the messenger pair goes to AppCore and the host side to the fake host, so every
// capture call the core makes lands in `host`.
class StartupTest : public testing::Test {
 protected:
  testing_support::TemporaryHome home;
  testing_support::MessengerPair messengers;
  engine::PlatformViewRegistry views;
  testing_support::FakeHost host{*messengers.host, core::kCaptureChannelName};
};

TEST_F(StartupTest, MakesTheCoreAndServesTheControlSocketWithoutWaiting) {
  fs::create_directories(home.configFolder());
  // The config folder must exist before AppCore starts, since the prefs are read at once.
  base::writeFileAtomically(home.configFolder() + "/prefs.json", R"({"fps": 60})");
  host.replyAlways("permissions", grants(false, false, false));

  core::AppCore app(*messengers.app, views);
  EXPECT_EQ(app.prefs()->fps(), 60);  // read at once
  EXPECT_EQ(app.recorder()->phase(), RecorderPhase::checking);
  // Running the event loop lets init finish; with nothing granted it ends in needsPermission.
  ASSERT_TRUE(processEventsUntil(
      [&] { return app.recorder()->phase() == RecorderPhase::needsPermission; }));
  // init installed the host's calls before it asked the host anything.
  EXPECT_EQ(host.log().front(), "permissions");
  EXPECT_NO_THROW(host.callApplication("hotkeyScrap"));

  // The control socket appears in the config folder only after the event loop has run.
  ASSERT_TRUE(processEventsUntil([&] { return fs::exists(home.configFolder() + "/control.sock"); }));
  ControlClient client(home.configFolder() + "/control.sock");
  EXPECT_EQ(client.ask(R"({"id":1,"method":"status"})"),
            R"({"id":1,"ok":true,"result":{"phase":"needsPermission","elapsedMs":0,"lastSavedPath":null,"selectedSource":null}})");
  // The editor's methods follow the recorder's in the same table.
  EXPECT_EQ(client.ask(R"({"id":2,"method":"assist"})"),
            R"j({"id":2,"ok":false,"error":"Bad state: params.key required (set BREVANTA_AI_KEY)"})j");
}

TEST_F(StartupTest, WithoutAControlSocketTheRecorderStillWorks) {
  // A plain file where the config folder belongs stops the control server from starting; AppCore
  // logs a warning and carries on.
  base::writeFileAtomically(home.path() + "/.config", "a file where a folder belongs");
  host.replyAlways("permissions", grants(true, true, false));
  host.replyAlways("listSources",
                   engine::Value(engine::ValueList{sourceValue("display", 1, "Built-in Display")}));
  testing_support::LogCapture log;

  core::AppCore app(*messengers.app, views);
  ASSERT_TRUE(processEventsUntil([&] { return app.recorder()->phase() == RecorderPhase::idle; }));
  EXPECT_THAT(log.warnings(),
              testing::Contains(testing::StartsWith("control server failed to start: ")));
  EXPECT_EQ(app.recorder()->selectedSource()->label, "Built-in Display");
}

TEST_F(StartupTest, EachEditorSessionHasItsOwnPlayerClientAndTheNewestGetsTheEvents) {
  host.replyAlways("permissions", grants(false, false, false));
  // A second fake host listens on the player channel over the same messengers.
  testing_support::FakeHost player{*messengers.host, core::kPlayerChannelName};
  const std::string sidecar = home.path() + "/Take.quorvane.json";
  core::SidecarEditor::write(sidecar, testing_support::takeOf({{0, 20000}}));
  core::AppCore app(*messengers.app, views);

  auto first = app.openEditor(sidecar);
  auto second = app.openEditor(sidecar);
  // Only the opener loads the session, so an editor that has not been opened reports not loaded.
  EXPECT_FALSE(second->loaded());  // the opener loads
  int firstHeard = 0;
  int secondHeard = 0;
  first->addListener([&] { ++firstHeard; });
  second->addListener([&] { ++secondHeard; });
  // A player event reaches only the newest session's listeners.
  player.callApplication("ended");
  EXPECT_EQ(secondHeard, 1);
  EXPECT_EQ(firstHeard, 0);
}

}  // namespace
