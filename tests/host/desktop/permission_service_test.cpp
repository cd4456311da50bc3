/*
 * Tests the desktop permission answers in three ways. cameraAccessible is checked against scratch
 * device folders. pulse::DeviceMonitor and the bridge's audio calls are checked against a live
 * sound server, driven with the pactl tool. The bridge's permission calls are checked with the
 * sound server address pointed at nowhere. Live tests skip themselves when no X display or no
 * reachable sound server is found, so each runs only where its environment exists.
 */
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <QProcess>
#include <gtest/gtest.h>

#include "host/desktop/permission_service.h"
#include "host/desktop/source_service.h"
#include "host/linux/pulse_devices.h"
#include "tests/host/bridge/capture_bridge_harness.h"
#include "tests/host/media/media_fixtures.h"

namespace host {
namespace {

using engine::Value;
using engine::ValueList;
using engine::ValueMap;
using media_fixtures::ScratchFolder;

TEST(CameraPermission, GrantedWhenACameraOpensOrThereIsNone) {
  // Each case gets a fresh folder: regular files stand for device nodes that open, and symlinks to
  // an absent target stand for nodes that fail to open. The expectations grant access unless there
  // are video nodes and none of them opens; entries such as "null" and "audio0" are not treated as
  // cameras.
  const struct {
    const char* name;
    std::vector<std::string> files;      // regular files: nodes that open
    std::vector<std::string> dangling;   // links to nothing: nodes that do not
    bool expected;
  } cases[] = {
      {"no camera at all", {"null", "audio0"}, {}, true},
      {"a camera that opens", {"video0"}, {}, true},
      {"one of two opens", {"video1"}, {"video0"}, true},
      {"none opens", {}, {"video0", "video1"}, false},
  };
  for (const auto& c : cases) {
    ScratchFolder devices;
    // Streaming an empty string creates an empty regular file; the temporary stream closes at the
    // end of the statement.
    for (const auto& name : c.files) std::ofstream(devices / name) << "";
    for (const auto& name : c.dangling) {
      // Every dangling link points at the same absent "gone" entry, so opening any of them fails.
      std::filesystem::create_symlink(devices / "gone", devices / name);
    }
    EXPECT_EQ(cameraAccessible(devices.path()), c.expected) << c.name;
  }
}

// The sound server that scripts/lib/desktop.sh starts, or none.
bool soundServerRuns() {
  QProcess pactl;
  pactl.start(QStringLiteral("pactl"), {QStringLiteral("info")});
  // Waits at most five seconds; a missing pactl, a timeout or a non-zero exit all give false, so
  // the caller skips rather than fails.
  return pactl.waitForFinished(5000) && pactl.exitCode() == 0;
}

QString pactl(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral("pactl"), arguments);
  // The wait's result is not checked: after a timeout or failure, whatever output arrived is
  // returned, possibly empty, and callers test for that.
  process.waitForFinished(10000);
  return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Reads devices() afresh on every call, so the polling loops below see the monitor's updates; the
// match is on the exact name.
bool lists(const pulse::DeviceMonitor& monitor, const std::string& name) {
  const auto devices = monitor.devices();
  return std::any_of(devices.begin(), devices.end(),
                     [&](const pulse::CaptureDevice& d) { return d.name == name; });
}

TEST(SoundDevices, MicrophonesWithoutMonitorsFollowTheServer) {
  if (!soundServerRuns()) GTEST_SKIP() << "needs a sound server";
  const auto monitor = pulse::DeviceMonitor::start();
  ASSERT_TRUE(monitor->connected());
  EXPECT_TRUE(lists(*monitor, "brevanta_sine"));
  for (const auto& device : monitor->devices()) {
    // No listed device may be a monitor source, whose name carries ".monitor", and each must carry
    // a description.
    EXPECT_EQ(device.name.find(".monitor"), std::string::npos) << device.name;
    EXPECT_FALSE(device.description.empty()) << device.name;
  }

  // Loading a module prints its index, which is kept to unload the same module later; an empty
  // reply means the load failed.
  const QString module =
      pactl({"load-module", "module-sine-source", "source_name=brevanta_extra", "frequency=220"});
  ASSERT_FALSE(module.isEmpty());
  // The monitor learns of new sources asynchronously, so events are pumped until the new one shows
  // up.
  EXPECT_TRUE(testing_support::processEventsUntil([&] { return lists(*monitor, "brevanta_extra"); }));
  const auto devices = monitor->devices();
  const auto extra = std::find_if(devices.begin(), devices.end(),
                                  [](const auto& d) { return d.name == "brevanta_extra"; });
  ASSERT_NE(extra, devices.end());
  // The description must be something other than the bare source name.
  EXPECT_NE(extra->description, extra->name);

  pactl({"unload-module", module});
  // Removal reaches the monitor asynchronously too, so events are pumped until the source is gone.
  EXPECT_TRUE(testing_support::processEventsUntil([&] { return !lists(*monitor, "brevanta_extra"); }));
}

// Points the sound server address elsewhere for the life of the object.
class NoSoundServer {
 public:
  // Any earlier value is saved before it is overwritten, so the destructor restores it exactly; an
  // originally absent variable is unset again rather than left empty.
  NoSoundServer() {
    if (const char* value = std::getenv("PULSE_SERVER")) saved_ = value;
    ::setenv("PULSE_SERVER", "unix:/nonexistent/brevanta-no-server", 1);
  }
  ~NoSoundServer() {
    if (saved_) {
      ::setenv("PULSE_SERVER", saved_->c_str(), 1);
    } else {
      ::unsetenv("PULSE_SERVER");
    }
  }

 private:
  // Empty when PULSE_SERVER was not set on construction.
  std::optional<std::string> saved_;
};

// With the sound server unreachable, the expected answers have mic false and screen true. Camera
// mirrors cameraAccessible on the real device folder, and each request call repeats the matching
// state.
TEST(Permissions, ChannelAnswersTheStateAtOnce) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display";
  NoSoundServer noSound;
  CaptureServices services;
  installSourceServices(services);
  testing::BridgeHarness bridge(std::move(services));

  const bool camera = cameraAccessible();
  EXPECT_EQ(bridge.call("permissions").value,
            Value(ValueMap{{"screen", true}, {"mic", false}, {"camera", camera}}));
  EXPECT_EQ(bridge.call("requestScreenPermission").value, Value(true));
  EXPECT_EQ(bridge.call("requestMicPermission").value, Value(false));
  EXPECT_EQ(bridge.call("requestCameraPermission").value, Value(camera));
  EXPECT_EQ(bridge.call("openScreenRecordingSettings").value, Value());
  // An unreachable server gives an empty list, not an error.
  EXPECT_EQ(bridge.call("audioInputs").value, Value(ValueList{}));
}

// Against a live server, mic permission is granted and the sine source appears among the inputs.
TEST(Permissions, MicrophoneEntriesComeFromTheServer) {
  if (!soundServerRuns()) GTEST_SKIP() << "needs a sound server";
  CaptureServices services;
  installSourceServices(services);
  testing::BridgeHarness bridge(std::move(services));
  EXPECT_EQ(bridge.call("requestMicPermission").value, Value(true));
  const testing::Reply inputs = bridge.call("audioInputs");
  const ValueList& list = inputs.value.get<ValueList>();
  const auto sine = std::find_if(list.begin(), list.end(), [](const Value& entry) {
    return entry.get<ValueMap>().find("id")->get<std::string>() == "brevanta_sine";
  });
  ASSERT_NE(sine, list.end());
  // Each input is a map of exactly two keys, "id" and "label", and the label is not empty.
  EXPECT_EQ(sine->get<ValueMap>().size(), 2u);
  EXPECT_FALSE(sine->get<ValueMap>().find("label")->get<std::string>().empty());
}

}  // namespace
}  // namespace host
