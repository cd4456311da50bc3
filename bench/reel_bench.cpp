// The editor's reel on a two-hour take of 400 kept segments with 36,000 peak values, 1100
// pixels wide, beside baselines measured in the same run: a full repaint and the waveform
// lane's against rendering a blank widget of the same size; the waveform's single pass
// against a walk through the cut per column; a step of a trim drag (the store's update,
// the reel's sync and its repaint) against the repaint alone; and the end of a trim, which
// saves, against writing the file alone. Prints the figures, their ratios and the targets.
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include "bench/long_take.h"
#include "bench/side_by_side.h"
#include "core/channels/capture_channel.h"
#include "core/channels/player_channel.h"
#include "core/editor/storyboard_store.h"
#include "core/model/sidecar_editor.h"
#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "tests/ui/editor/reel/waveform_reference.h"
#include "ui/editor/reel/the_reel.h"
#include "ui/editor/reel/waveform_bars.h"
#include "ui/kit/appearance.h"

namespace {

namespace fs = std::filesystem;
using ui::editor::detail::DragPhase;
using ui::editor::detail::TheReel;

constexpr int kWidth = 1100;
constexpr int kPeaks = 36000;
constexpr double kRepaintTargetMs = 4;
constexpr double kTrimStepTargetMs = 8;

engine::ByteBuffer thumbnailPng() {
  QImage image(240, 135, QImage::Format_RGB32);
  image.fill(QColor(0x5B8C6E));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return engine::ByteBuffer(bytes.begin(), bytes.end());
}

// The long take with every segment kept and a peak per 200 ms of its two hours, in a
// private folder removed at exit; a host that answers every thumbnail with a picture; and
// a reel on a store of it, shown, with its pictures in.
class Workspace {
 public:
  Workspace() {
    std::string pattern = (fs::temp_directory_path() / "brevanta-reel-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    folder_ = pattern;
    take_ = bench::makeLongTake();
    take_.order.clear();
    for (core::Segment& segment : take_.segments) {
      segment.state = core::kStateKept;
      take_.order.push_back(segment.id);
    }
    bench::Sequence random;
    base::Json peaks = base::Json::array();
    for (int i = 0; i < kPeaks; ++i) peaks.push_back(random.unit());
    take_.extra["peaks"] = {{"bucketMs", 200}, {"values", std::move(peaks)}};
    core::SidecarEditor::write(sidecarPath(), take_);

    auto [host, app] = engine::BinaryMessenger::createPair();
    host_ = std::move(host);
    app_ = std::move(app);
    hostChannel_ = std::make_unique<engine::MethodChannel>(*host_, core::kCaptureChannelName);
    registration_ = hostChannel_->setMethodCallHandler(
        [png = thumbnailPng()](const engine::MethodCall&, engine::MethodResult result) {
          result.success(engine::Value(png));
        });
    store_ = core::StoryboardStore::create(std::make_shared<core::MethodChannelCapture>(*app_),
                                           sidecarPath(),
                                           std::make_shared<core::MethodChannelPlayer>(*app_));
    QCoro::waitFor(store_->load());
    store_->setPlayhead(store_->totalMs() / 3);
    reel_ = std::make_unique<TheReel>(store_, nullptr);
    reel_->resize(kWidth, reel_->sizeHint().height());
    reel_->show();
    for (int i = 0; i < 200; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    blank_.setAutoFillBackground(true);
    blank_.resize(reel_->size());
  }
  ~Workspace() {
    reel_.reset();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  std::string sidecarPath() const { return (folder_ / "Long take.quorvane.json").string(); }
  core::StoryboardStore& store() { return *store_; }
  TheReel& reel() { return *reel_; }
  QWidget& waveform() { return *reel_->findChild<QWidget*>(QStringLiteral("waveform")); }
  QWidget& blank() { return blank_; }

 private:
  fs::path folder_;
  core::Sidecar take_;
  std::unique_ptr<engine::BinaryMessenger> host_;
  std::unique_ptr<engine::BinaryMessenger> app_;
  std::unique_ptr<engine::MethodChannel> hostChannel_;
  engine::Registration registration_;
  std::shared_ptr<core::StoryboardStore> store_;
  std::unique_ptr<TheReel> reel_;
  QWidget blank_;
};

// Made in main and ended there, before the application: its widgets cannot outlive it.
std::unique_ptr<Workspace> theWorkspace;

Workspace& workspace() { return *theWorkspace; }

void renderInto(benchmark::State& state, QWidget& widget) {
  QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    widget.render(&image);
    benchmark::DoNotOptimize(image.constBits());
  }
}

void repaintOurs(benchmark::State& state) { renderInto(state, workspace().reel()); }
void repaintBaseline(benchmark::State& state) { renderInto(state, workspace().blank()); }

void waveformOurs(benchmark::State& state) { renderInto(state, workspace().waveform()); }
void waveformBaseline(benchmark::State& state) {
  QWidget blank;
  blank.setAutoFillBackground(true);
  blank.resize(workspace().waveform().size());
  renderInto(state, blank);
}

void barsOurs(benchmark::State& state) {
  const core::StoryboardStore& store = workspace().store();
  for (auto _ : state) {
    const std::vector<core::Segment*> kept = store.kept();
    const std::vector<double> peaks = store.peaks();
    benchmark::DoNotOptimize(ui::editor::detail::waveformBars(kept, store.totalMs(), peaks, kWidth, 26));
  }
}

void barsBaseline(benchmark::State& state) {
  const core::StoryboardStore& store = workspace().store();
  for (auto _ : state) benchmark::DoNotOptimize(testing_support::waveformBarsByLocate(store, kWidth, 26));
}

// One pointer step of a trim drag, to and fro by a pixel: the store moves the edge, the
// reel syncs on the event loop and repaints whole.
void trimStepOurs(benchmark::State& state) {
  TheReel& reel = workspace().reel();
  const std::string id = workspace().store().kept()[200]->id;
  QImage image(reel.size(), QImage::Format_ARGB32_Premultiplied);
  reel.edgeDrag({.phase = DragPhase::start, .segmentId = id, .edge = core::Edge::right}, kWidth);
  double dx = 1;
  for (auto _ : state) {
    reel.edgeDrag({.phase = DragPhase::update, .segmentId = id, .edge = core::Edge::right, .dx = dx},
                  kWidth);
    QCoreApplication::processEvents();
    reel.render(&image);
    dx = -dx;
  }
  reel.edgeDrag({.phase = DragPhase::end, .segmentId = id, .edge = core::Edge::right}, kWidth);
}

void trimStepBaseline(benchmark::State& state) { repaintOurs(state); }

// A whole trim of a pixel, which saves the take once at its end.
void trimEndOurs(benchmark::State& state) {
  TheReel& reel = workspace().reel();
  const std::string id = workspace().store().kept()[100]->id;
  double dx = 1;
  for (auto _ : state) {
    reel.edgeDrag({.phase = DragPhase::start, .segmentId = id, .edge = core::Edge::right}, kWidth);
    reel.edgeDrag({.phase = DragPhase::update, .segmentId = id, .edge = core::Edge::right, .dx = dx},
                  kWidth);
    reel.edgeDrag({.phase = DragPhase::end, .segmentId = id, .edge = core::Edge::right}, kWidth);
    dx = -dx;
  }
  if (workspace().store().error()) state.SkipWithError(workspace().store().error()->toString().c_str());
}

void trimEndBaseline(benchmark::State& state) {
  const core::StoryboardStore& store = workspace().store();
  for (auto _ : state) core::SidecarEditor::write(workspace().sidecarPath(), store.sidecar());
}

struct Pair {
  const char* name;
  void (*ours)(benchmark::State&);
  void (*baseline)(benchmark::State&);
  double target;  // ms; 0 when the issue sets none
};

constexpr Pair kPairs[] = {
    {"reelRepaint", repaintOurs, repaintBaseline, kRepaintTargetMs},
    {"waveformLane", waveformOurs, waveformBaseline, 0},
    {"waveformBars", barsOurs, barsBaseline, 0},
    {"trimStep", trimStepOurs, trimStepBaseline, kTrimStepTargetMs},
    {"trimEndWithSave", trimEndOurs, trimEndBaseline, 0},
};

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("DISPLAY") == nullptr || *std::getenv("DISPLAY") == '\0') {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  ui::installTheme(ui::brevantaTheme(ui::Brightness::light));
  theWorkspace = std::make_unique<Workspace>();
  for (const Pair& pair : kPairs) {
    bench::registerSideBySide(pair.name, pair.ours, pair.baseline, [](auto* run) {
      run->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(3)->ReportAggregatesOnly(false);
    });
  }
  benchmark::Initialize(&argc, argv);
  bench::SideBySideReporter reporter(bench::KeptTime::best);
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\n%-22s %10s %10s %10s %10s\n", "measure, ms", "ours", "baseline", "ratio", "target");
  for (const Pair& pair : kPairs) {
    const double ours = reporter.milliseconds(std::string(pair.name) + "/ours");
    const double baseline = reporter.milliseconds(std::string(pair.name) + "/baseline");
    if (ours <= 0 || baseline <= 0) continue;
    std::printf("%-22s %10.3f %10.3f %10.2f %10s\n", pair.name, ours, baseline, ours / baseline,
                pair.target > 0 ? std::to_string(static_cast<int>(pair.target)).c_str() : "-");
  }
  benchmark::Shutdown();
  theWorkspace.reset();
}
