// The editor's right rail on a generated two-hour take of 15,000 cues, beside a baseline
// measured in the same run: Qt's stock list view showing the same lines with word wrap. It
// times the first paint of the transcript tab (target 50 ms) and one re-tint of the lines in
// view after a position event (target 2 ms), and prints the memory of the editor's side
// columns and preview on that take against the store alone.
#include <malloc.h>

#include <cstdio>
#include <memory>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <QStringListModel>
#include <benchmark/benchmark.h>

#include "bench/long_take.h"
#include "bench/side_by_side.h"
#include "bench/take_workspace.h"
#include "core/editor/storyboard_store.h"
#include "engine/platform_views.h"
#include "ui/editor/preview/look_panel.h"
#include "ui/editor/preview/preview_and_transport.h"
#include "ui/editor/rail/bin_column.h"
#include "ui/editor/rail/right_rail.h"
#include "ui/editor/rail/transcript.h"

namespace {

constexpr QSize kRailSize{272, 900};
constexpr double kFirstPaintTargetMs = 50;
constexpr double kRetintTargetMs = 2;

// The long take, its store, and its lines for the baseline.
class Workspace {
 public:
  Workspace() : take_("rail-bench", bench::makeLongTake()), store_(take_.openStore()) {
    for (const core::TranscriptCue& cue : take_.take().cues) {
      lines_.push_back(QString::fromStdString(cue.text));
    }
  }

  std::shared_ptr<core::StoryboardStore> openStore() { return take_.openStore(); }
  const std::shared_ptr<core::StoryboardStore>& store() const { return store_; }
  const QStringList& lines() const { return lines_; }
  engine::PlatformViewRegistry& views() { return views_; }

 private:
  bench::TakeWorkspace take_;
  std::shared_ptr<core::StoryboardStore> store_;
  QStringList lines_;
  engine::PlatformViewRegistry views_;
};

Workspace& workspace() {
  static Workspace instance;
  return instance;
}

// Shown without reaching the screen, so painting is measured, not the X server.
template <typename Widget>
void showOffScreen(Widget& widget, QSize size) {
  widget.setAttribute(Qt::WA_DontShowOnScreen);
  widget.resize(size);
  widget.show();
}

// Turns the event loop until `list` has laid out all its lines.
void layOutAll(QListView& list) {
  const QModelIndex last = list.model()->index(list.model()->rowCount() - 1, 0);
  QElapsedTimer waited;
  waited.start();
  while (!list.visualRect(last).isValid() && waited.elapsed() < 60000) {
    QCoreApplication::processEvents();
  }
}

// The stock list of the same lines: word-wrapped, sized per line.
std::unique_ptr<QListView> stockList(QStringListModel& model) {
  auto list = std::make_unique<QListView>();
  list->setModel(&model);
  list->setWordWrap(true);
  list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list->setResizeMode(QListView::Adjust);
  return list;
}

// From making the tab to its lines painted: one turn of the event loop lays out the first
// lines, then the tab is rendered.
void firstPaintOurs(benchmark::State& state) {
  for (auto _ : state) {
    ui::editor::detail::RightRail rail(workspace().store(), nullptr);
    showOffScreen(rail, kRailSize);
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(rail.grab());
  }
}

void firstPaintBaseline(benchmark::State& state) {
  for (auto _ : state) {
    QStringListModel model(workspace().lines());
    auto list = stockList(model);
    showOffScreen(*list, kRailSize);
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(list->grab());
  }
}

// Once the whole transcript is laid out, a position event moves the playhead by a tenth of a
// second; the lines in view take their states afresh and are painted again (into an image
// made once, so that the allocation does not count).
void retintOurs(benchmark::State& state) {
  core::StoryboardStore& store = *workspace().store();
  ui::editor::detail::RightRail rail(workspace().store(), nullptr);
  showOffScreen(rail, kRailSize);
  layOutAll(rail.transcript().list());
  QWidget& lines = *rail.transcript().list().viewport();
  QImage painted(lines.size(), QImage::Format_ARGB32_Premultiplied);
  std::int64_t playheadMs = 0;
  for (auto _ : state) {
    playheadMs += 100;
    store.setPlayhead(playheadMs);
    QCoreApplication::processEvents();
    lines.render(&painted);
  }
}

void retintBaseline(benchmark::State& state) {
  QStringListModel model(workspace().lines());
  auto list = stockList(model);
  showOffScreen(*list, kRailSize);
  layOutAll(*list);
  QWidget& lines = *list->viewport();
  QImage painted(lines.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QCoreApplication::processEvents();
    lines.render(&painted);
  }
}

std::size_t heapInUse() {
  const struct mallinfo2 info = ::mallinfo2();
  return info.uordblks + info.hblkhd;
}

double megabytes(std::size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

// The heap of a loaded store on the take, and what the preview, the look panel, the rail
// (its transcript laid out to the end) and the bin add to it.
std::pair<double, double> editorMemory() {
  ::malloc_trim(0);
  const std::size_t start = heapInUse();
  auto store = workspace().openStore();
  ::malloc_trim(0);
  const std::size_t loaded = heapInUse();
  {
    QWidget page;
    new ui::editor::detail::PreviewAndTransport(store, workspace().views(), &page);
    new ui::editor::detail::LookPanel(store, &page);
    auto* rail = new ui::editor::detail::RightRail(store, &page);
    new ui::editor::detail::BinColumn(store, &page);
    showOffScreen(page, QSize(1400, 900));
    rail->resize(kRailSize);
    layOutAll(rail->transcript().list());
    ::malloc_trim(0);
    const std::size_t open = heapInUse();
    return {megabytes(loaded - start), megabytes(open - loaded)};
  }
}

struct Pair {
  const char* name;
  void (*ours)(benchmark::State&);
  void (*baseline)(benchmark::State&);
  double targetMs;
};

constexpr Pair kPairs[] = {
    {"transcriptFirstPaint", firstPaintOurs, firstPaintBaseline, kFirstPaintTargetMs},
    {"retintAfterPosition", retintOurs, retintBaseline, kRetintTargetMs},
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  workspace();
  for (const Pair& pair : kPairs) {
    bench::registerSideBySide(pair.name, pair.ours, pair.baseline, [](auto* run) {
      run->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(false);
    });
  }
  benchmark::Initialize(&argc, argv);
  bench::SideBySideReporter reporter(bench::KeptTime::best);
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\n%-26s %10s %10s %10s %10s\n", "measure", "ours", "baseline", "ratio", "target");
  for (const Pair& pair : kPairs) {
    const double ours = reporter.milliseconds(std::string(pair.name) + "/ours");
    const double baseline = reporter.milliseconds(std::string(pair.name) + "/baseline");
    if (ours <= 0 || baseline <= 0) continue;
    std::printf("%-26s %10.2f %10.2f %10.2f %10.0f\n", (std::string(pair.name) + ", ms").c_str(),
                ours, baseline, ours / baseline, pair.targetMs);
  }
  const auto [storeMb, widgetsMb] = editorMemory();
  std::printf("%-26s %10.2f\n%-26s %10.2f\n", "store alone, MB", storeMb,
              "editor widgets add, MB", widgetsMb);
  benchmark::Shutdown();
}
