#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "core/editor/storyboard_store.h"
#include "core/model/sidecar_editor.h"
#include "screenshots/scripted_host.h"
#include "screenshots/shots.h"
#include "tests/support/run_task.h"
#include "ui/editor/add_from_bin.h"
#include "ui/editor/reel/the_reel.h"
#include "ui/l10n/app_localizations.h"

namespace {

using ui::editor::detail::TheReel;

// What a reel's picture needs while it lives: the take's folder, the host and the store.
class ReelSession : public QObject {
 public:
  explicit ReelSession(const core::Sidecar& take) {
    const std::string path = folder_.path().toStdString() + "/Take.quorvane.json";
    core::SidecarEditor::write(path, take);
    store = core::StoryboardStore::create(
        host_.capture(), path, std::make_shared<core::MethodChannelPlayer>(host_.applicationEnd()));
    testing_support::runTask(store->load());
  }

  std::string folder() const { return folder_.path().toStdString(); }

  std::shared_ptr<core::StoryboardStore> store;

 private:
  QTemporaryDir folder_;
  screenshots::ScriptedHost host_;
};

// A take of `count` segments cut from `lengthsMs` in turn, the given titles on the first
// ones, with a waveform over its whole media.
core::Sidecar takeOf(int count, const std::vector<std::int64_t>& lengthsMs,
                     const std::vector<std::string>& titles) {
  core::Sidecar take{.generator = "brevanta/0.1.0", .file = "Take.mp4"};
  std::int64_t at = 0;
  for (int i = 0; i < count; ++i) {
    const std::int64_t length = lengthsMs[static_cast<std::size_t>(i) % lengthsMs.size()];
    core::Segment segment{.id = (i < 9 ? "seg_0" : "seg_") + std::to_string(i + 1),
                          .sourceInMs = at, .sourceOutMs = at + length};
    if (static_cast<std::size_t>(i) < titles.size()) segment.title = titles[static_cast<std::size_t>(i)];
    take.order.push_back(segment.id);
    take.segments.push_back(std::move(segment));
    at += length;
  }
  take.durationMs = at;
  base::Json values = base::Json::array();
  for (std::int64_t t = 0; t < at; t += 200) {
    const double x = static_cast<double>(t) / 1000.0;
    values.push_back(std::round(std::abs(std::sin(x * 1.7) * std::cos(x * 0.31)) * 900) / 1000.0);
  }
  take.extra["peaks"] = {{"bucketMs", 200}, {"values", std::move(values)}};
  return take;
}

// The reel on the editor's paper with the centre column's padding around it, `width`
// wide, once its thumbnails have come.
screenshots::Shot shotOf(QString name, std::unique_ptr<ReelSession> session, int width) {
  auto page = std::make_unique<QWidget>();
  page->setAutoFillBackground(true);
  page->setBackgroundRole(QPalette::Window);
  auto* layout = new QVBoxLayout(page.get());
  layout->setContentsMargins(26, 24, 26, 22);
  layout->addWidget(new TheReel(session->store, page.get()));
  session.release()->setParent(page.get());  // after the reel, so it ends after it
  page->resize(width, page->sizeHint().height());
  // Shown off screen, so the rows get their sizes and ask for the clips' pictures.
  page->setAttribute(Qt::WA_DontShowOnScreen);
  page->show();
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 800) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return {std::move(name), std::move(page), QSize(width, 0)};
}

// A cut of seven segments, one of them from another take, with marks, a selection and the
// status of the segment just added.
std::unique_ptr<ReelSession> editedCut() {
  auto session = std::make_unique<ReelSession>(
      takeOf(6, {14000, 9000, 31000, 6500, 22000, 12000},
             {"Opening the editor", "Setting up", "Trimming the long pause before the demo"}));
  core::StoryboardStore& store = *session->store;
  const core::BinSegment other{.mediaPath = session->folder() + "/Other take.mp4",
                               .sourceDurationMs = 40000, .title = "Closing words",
                               .label = "Other take", .inMs = 2000, .outMs = 17000};
  ui::editor::addFromBinWithStatus(store, other, 4);
  store.setPlayhead(26000);
  store.setMarkIn();
  store.setPlayhead(61000);
  store.setMarkOut();
  store.select("seg_03");
  store.setPlayhead(41250);
  return session;
}

// Many short segments: the rows run past the right edge; the cut ends on a tick, the in
// mark sits at the start and the playhead near the end.
std::unique_ptr<ReelSession> manyShortSegments() {
  auto session = std::make_unique<ReelSession>(takeOf(120, {400, 700, 300, 600}, {}));
  core::StoryboardStore& store = *session->store;
  store.setPlayhead(0);
  store.setMarkIn();
  store.setPlayhead(store.totalMs() - 300);
  return session;
}

std::unique_ptr<ReelSession> emptyCut() {
  core::Sidecar take = takeOf(2, {5000}, {});
  take.order.clear();
  return std::make_unique<ReelSession>(take);
}

const screenshots::ShotRegistration kReel("reel", [](const ui::AppLocalizations&) {
  std::vector<screenshots::Shot> shots;
  for (int width : {1100, 1300}) {
    shots.push_back(shotOf(QStringLiteral("reel-%1").arg(width), editedCut(), width));
  }
  shots.push_back(shotOf(QStringLiteral("reel-many-1100"), manyShortSegments(), 1100));
  shots.push_back(shotOf(QStringLiteral("reel-empty-1100"), emptyCut(), 1100));
  return shots;
});

}  // namespace
