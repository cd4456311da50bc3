#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <QStackedWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "core/recorder/recorder_store.h"
#include "core/startup.h"
#include "engine/platform_views.h"
#include "screenshots/scripted_host.h"
#include "screenshots/shots.h"
#include "support/environment_variable.h"
#include "support/run_task.h"
#include "tests/core/fake_clock.h"
#include "ui/app/navigation.h"
#include "ui/app/navigator.h"
#include "ui/kit/scroll_column.h"
#include "ui/l10n/app_localizations.h"
#include "ui/palette/recorder_palette.h"
#include "ui/palette/source_picker.h"

namespace {

using namespace std::chrono_literals;
using engine::Value;
using engine::ValueMap;
using testing_support::FakeClock;
using testing_support::FakeHost;
using testing_support::runTask;

// What happened before a picture: the host's answers beyond the scripted ones (set before
// the store's first call), then what the user did, on a clock the picture moves.
struct Scene {
  std::function<void(FakeHost&)> answers;
  std::function<void(core::RecorderStore&, FakeHost&, FakeClock&)> play;
};

// HOME, the runtime folder and no XDG configuration of the person running the tool, while a
// picture is made: its takes land in its own folder, and the composition root's control
// socket never replaces the desktop's.
class PrivateFolders {
 public:
  explicit PrivateFolders(const QTemporaryDir& folder)
      : home_("HOME", folder.path().toUtf8().constData()),
        runtime_("XDG_RUNTIME_DIR", folder.path().toUtf8().constData()) {}

 private:
  testing_support::EnvironmentVariable home_;
  testing_support::EnvironmentVariable runtime_;
  testing_support::EnvironmentVariable config_{"XDG_CONFIG_HOME", nullptr};
};

enum class Shown { palette, picker };

// The palette, or its source picker, over the scripted host.
class PaletteShot : public QWidget {
 public:
  PaletteShot(const Scene& scene, Shown shown) {
    if (scene.answers) scene.answers(host_.captureHost());
    runTask(store_->init());
    if (scene.play) scene.play(*store_, host_.captureHost(), clock_);
    if (shown == Shown::palette) {
      screen_ = new ui::RecorderPalette(store_, navigation_, this);
    } else {
      screen_ = new ui::palette::detail::SourcePicker(store_, this);
      screen_->setWindowFlags(Qt::Widget);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen_);
    setAutoFillBackground(true);
    // Thumbnails are asked for by the first sync, and by the picker's tiles once painted.
    testing_support::drainEvents();
    grab();
    testing_support::drainEvents();
    folders_.reset();
  }
  ~PaletteShot() override { delete screen_; }  // before the store and the host it shows

  // The window's size as the program gives it for `window`: the palette taller where its
  // column needs more, as its window grows on the desktop; the picker as it is.
  QSize fittedSize(QSize window) {
    auto* palette = dynamic_cast<ui::RecorderPalette*>(screen_);
    if (palette == nullptr) return window;
    resize(window);
    grab();  // lays the column out at that size
    const QWidget& body = *palette->body();
    return {window.width(),
            window.height() + std::max(0, ui::unscrolledHeight(body) - body.height())};
  }

 private:
  QTemporaryDir home_;
  std::unique_ptr<PrivateFolders> folders_ = std::make_unique<PrivateFolders>(home_);
  screenshots::ScriptedHost host_;
  engine::PlatformViewRegistry views_;
  core::AppCore app_{host_.applicationEnd(), views_};  // for the openings only
  QStackedWidget stack_;
  ui::Navigator navigator_{stack_};
  ui::Navigation navigation_{app_, navigator_};
  FakeClock clock_{std::chrono::sys_days{std::chrono::March / 7 / 2026} + 9h};
  std::shared_ptr<core::RecorderStore> store_ =
      core::RecorderStore::create(host_.capture(), app_.prefs(), clock_);
  QWidget* screen_ = nullptr;
};

void recordFor(core::RecorderStore& store, FakeHost& host, FakeClock& clock,
               std::chrono::milliseconds length) {
  host.replyAlways("start");
  runTask(store.startRecording());
  clock.advance(length);
  store.onTick();
}

const Scene kIdle{};

// A take saved a moment ago, listed beside the one just recorded.
const Scene kSaved{.play = [](core::RecorderStore& store, FakeHost& host, FakeClock& clock) {
  recordFor(store, host, clock, 4min + 12s);
  host.replyAlways("stop", Value(ValueMap{
                               {"path", store.recordingsDir() + "/Brevanta 2026-03-07 at 09.00.00.mp4"},
                               {"durationMs", 252000},
                               {"width", 1920},
                               {"height", 1080}}));
  runTask(store.stopRecording());
}};

// Recording for 1:15 with the last ten seconds just scrapped and the camera on.
const Scene kRecording{.play = [](core::RecorderStore& store, FakeHost& host, FakeClock& clock) {
  runTask(store.toggleCamera(true));
  recordFor(store, host, clock, 75s);
  store.scrapLast10();
}};

// The disk filled up: what was recorded waits as parts for room to become the take.
const Scene kPartsKept{.play = [](core::RecorderStore& store, FakeHost& host, FakeClock& clock) {
  recordFor(store, host, clock, 10s);
  auto stopping = store.stopRecording();
  if (auto stop = host.expectCall("stop")) stop->result.error("parts_kept", "No room on the disk");
  runTask(std::move(stopping));
}};

// The recorded window was closed mid-take: the take ended there and was saved.
const Scene kWindowClosed{.play = [](core::RecorderStore& store, FakeHost& host, FakeClock& clock) {
  recordFor(store, host, clock, 4s);
  host.replyAlways("stop", Value(ValueMap{
                               {"path", store.recordingsDir() + "/Brevanta 2026-03-07 at 09.00.00.mp4"},
                               {"durationMs", 4100},
                               {"width", 640},
                               {"height", 480}}));
  host.callApplication("recordingFailed",
                       Value(ValueMap{{"code", "window_closed"},
                                      {"message", "The recorded window closed, so the take ended there."}}));
  testing_support::processEventsUntil([&] { return store.notice().has_value(); });
}};

// The microphone was unplugged a minute in: the take goes on with the system sound.
const Scene kMicrophoneLost{.play = [](core::RecorderStore& store, FakeHost& host,
                                       FakeClock& clock) {
  recordFor(store, host, clock, 64s);
  host.callApplication("microphoneLost");
  testing_support::drainEvents();
}};

const Scene kPaused{.play = [](core::RecorderStore& store, FakeHost& host, FakeClock& clock) {
  recordFor(store, host, clock, 62min + 5s);
  host.replyAlways("pause");
  runTask(store.pauseToggle());
}};

// The first start: neither screen capture nor the microphone allowed yet.
const Scene kWalkthrough{.answers = [](FakeHost& host) {
  host.replyAlways("permissions", Value(ValueMap{{"screen", false}, {"mic", false}}));
}};

// Screen capture allowed, but the sources could not be listed: "check again", and why.
const Scene kWalkthroughGranted{.answers = [](FakeHost& host) {
  host.replyAlways("permissions", Value(ValueMap{{"screen", true}, {"mic", false}}));
  host.replyAlways("listSources", Value());
}};

// Displays and windows to choose from in the picker.
const Scene kManySources{.answers = [](FakeHost& host) {
  engine::ValueList sources;
  for (const auto& [kind, id, label] : std::initializer_list<std::tuple<const char*, int, const char*>>{
           {"display", 1, "DP-1 (1920×1080)"},
           {"display", 2, "HDMI-1 (2560×1440)"},
           {"window", 77, "Terminal — ~/projects"},
           {"window", 78, "Quarterly review — Slides — a very long window title indeed"},
           {"window", 79, "Mail"},
           {"window", 80, ""}}) {
    sources.push_back(Value(ValueMap{{"kind", kind}, {"id", id}, {"label", label}}));
  }
  host.replyAlways("listSources", Value(std::move(sources)));
}};

// At the size the window takes for them, as a user sees them; the picker at the size it
// opens at.
const screenshots::ShotRegistration kPalette("palette", [](const ui::AppLocalizations&) {
  const QSize window(420, 640);
  std::vector<screenshots::Shot> shots;
  for (const auto& [name, scene, shown, size] :
       std::initializer_list<std::tuple<const char*, const Scene&, Shown, QSize>>{
           {"palette-idle", kIdle, Shown::palette, window},
           {"palette-recording", kRecording, Shown::palette, window},
           {"palette-paused", kPaused, Shown::palette, window},
           {"palette-parts-kept", kPartsKept, Shown::palette, window},
           {"palette-saved", kSaved, Shown::palette, window},
           {"palette-window-closed", kWindowClosed, Shown::palette, window},
           {"palette-microphone-lost", kMicrophoneLost, Shown::palette, window},
           {"palette-walkthrough", kWalkthrough, Shown::palette, window},
           {"palette-walkthrough-granted", kWalkthroughGranted, Shown::palette, window},
           {"palette-picker", kManySources, Shown::picker, QSize(640, 520)}}) {
    auto shot = std::make_unique<PaletteShot>(scene, shown);
    const QSize fitted = shot->fittedSize(size);
    shots.push_back({name, std::move(shot), fitted});
  }
  return shots;
});

}  // namespace
