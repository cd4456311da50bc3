// The editor screen on a two-hour take (400 segments, 15,000 cues), beside a baseline
// measured in the same run:
// - opening: the screen made on a loaded store, laid out at 1100 × 740 and painted once;
//   the baseline is a page of plain Qt labels showing the same title and meta line, made,
//   laid out and painted the same way. The target is under 300 ms beyond load.
// - playback: one store notification (a playhead move, as the player reports it ten times
//   a second) and the screen's sync after it; the baseline is the same notification with
//   no screen listening. The target is under 3 ms more than the baseline.
#include <cstdio>
#include <memory>
#include <string>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include "bench/long_take.h"
#include "bench/side_by_side.h"
#include "core/channels/capture_channel.h"
#include "core/channels/player_channel.h"
#include "core/editor/storyboard_store.h"
#include "core/model/sidecar_editor.h"
#include "engine/binary_messenger.h"
#include "engine/platform_views.h"
#include "services/ai_key_store.h"
#include "ui/editor/storyboard_screen.h"
#include "ui/kit/appearance.h"
#include "ui/l10n/app_localizations.h"

namespace {

constexpr QSize kWindow{1100, 740};
constexpr double kOpenTargetMs = 300;
constexpr double kSyncTargetMs = 3;

// The take on disk and what a store needs; no host answers, as none is needed to open.
struct Workspace {
  QTemporaryDir folder;
  std::unique_ptr<engine::BinaryMessenger> hostEnd;
  std::unique_ptr<engine::BinaryMessenger> appEnd;
  std::shared_ptr<core::MethodChannelCapture> capture;
  engine::PlatformViewRegistry views;
  services::FileAiKeyStore keys{folder.path().toStdString() + "/key"};

  Workspace() {
    auto [host, app] = engine::BinaryMessenger::createPair();
    hostEnd = std::move(host);
    appEnd = std::move(app);
    capture = std::make_shared<core::MethodChannelCapture>(*appEnd);
    core::SidecarEditor::write(sidecarPath(), bench::makeLongTake());
  }
  std::string sidecarPath() const { return folder.path().toStdString() + "/Long take.quorvane.json"; }

  std::shared_ptr<core::StoryboardStore> loadedStore() {
    auto store = core::StoryboardStore::create(
        capture, sidecarPath(), std::make_shared<core::MethodChannelPlayer>(*appEnd));
    QCoro::waitFor(store->load());
    return store;
  }
};

Workspace& workspace() {
  static Workspace instance;
  return instance;
}

void paintOnce(QWidget& page) {
  page.resize(kWindow);
  QImage image(kWindow, QImage::Format_ARGB32_Premultiplied);
  page.render(&image);
  benchmark::DoNotOptimize(image.bits());
}

void openOurs(benchmark::State& state) {
  std::unique_ptr<ui::StoryboardScreen> screen;
  for (auto _ : state) {
    state.PauseTiming();
    screen.reset();
    QCoreApplication::processEvents();
    auto store = workspace().loadedStore();
    state.ResumeTiming();
    screen = std::make_unique<ui::StoryboardScreen>(
        store, workspace().views, workspace().keys,
        ui::editor::detail::BackTarget{ui::l10n().appTitle(), [] {}});
    paintOnce(*screen);
  }
}

void openBaseline(benchmark::State& state) {
  std::unique_ptr<QWidget> page;
  for (auto _ : state) {
    state.PauseTiming();
    page.reset();
    QCoreApplication::processEvents();
    auto store = workspace().loadedStore();
    state.ResumeTiming();
    page = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(page.get());
    column->addWidget(new QLabel(QString::fromStdString(*store->sidecar().aiTitle)));
    column->addWidget(new QLabel(ui::l10n().benchMeta(
        "120:00", "105:00", static_cast<std::int64_t>(store->kept().size()))));
    column->addStretch(1);
    paintOnce(*page);
  }
}

// One playhead move a step further each time, and the event loop's turn that syncs.
void notifyAndSync(benchmark::State& state, core::StoryboardStore& store) {
  std::int64_t at = 0;
  for (auto _ : state) {
    at = (at + 100) % store.totalMs();
    store.setPlayhead(at);
    QCoreApplication::processEvents();
  }
}

void syncOurs(benchmark::State& state) {
  auto store = workspace().loadedStore();
  ui::StoryboardScreen screen(store, workspace().views, workspace().keys,
                              ui::editor::detail::BackTarget{ui::l10n().appTitle(), [] {}});
  screen.resize(kWindow);
  QCoreApplication::processEvents();
  notifyAndSync(state, *store);
}

void syncBaseline(benchmark::State& state) {
  auto store = workspace().loadedStore();
  QCoreApplication::processEvents();
  notifyAndSync(state, *store);
}

struct Pair {
  const char* name;
  benchmark::internal::Function* ours;
  benchmark::internal::Function* baseline;
  int iterations;
  double targetMs;
};

const Pair kPairs[] = {
    {"open long take", openOurs, openBaseline, 10, kOpenTargetMs},
    {"sync per notification", syncOurs, syncBaseline, 200, kSyncTargetMs},
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ui::installTheme(ui::brevantaTheme(ui::Brightness::light));
  workspace();
  for (const Pair& pair : kPairs) {
    bench::registerSideBySide(pair.name, pair.ours, pair.baseline, [&pair](auto* run) {
      run->Unit(benchmark::kMillisecond)->Iterations(pair.iterations)->Repetitions(3);
    });
  }
  benchmark::Initialize(&argc, argv);
  bench::SideBySideReporter reporter(bench::KeptTime::best);
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\n%-26s %10s %10s %10s %14s\n", "measure, ms", "ours", "baseline", "ratio",
              "target (ours)");
  for (const Pair& pair : kPairs) {
    const double ours = reporter.milliseconds(std::string(pair.name) + "/ours");
    const double baseline = reporter.milliseconds(std::string(pair.name) + "/baseline");
    if (ours <= 0 || baseline <= 0) continue;
    std::printf("%-26s %10.3f %10.3f %10.2f %14.0f\n", pair.name, ours, baseline, ours / baseline,
                pair.targetMs);
  }
  benchmark::Shutdown();
}
