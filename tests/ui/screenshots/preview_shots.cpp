/*
 * Builds the editor's preview, look panel, right rail and bin pictures, each over its own copy of
 * one demo take. EditorSession writes two sibling takes and the given take into a temporary
 * folder, then loads the store and scans the bin. demoTake supplies five 30 s segments with the
 * second one deleted, plus fourteen transcript cues and a look. Each builder sets its widgets in a
 * row on a page, and shotOf hands the session to that page, paints it on the editor's paper and
 * waits a fixed time for the host's answers.
 */
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QTemporaryDir>

#include "core/editor/storyboard_store.h"
#include "core/model/sidecar_editor.h"
#include "engine/platform_views.h"
#include "screenshots/scripted_host.h"
#include "screenshots/shots.h"
#include "tests/support/run_task.h"
#include "ui/editor/preview/look_panel.h"
#include "ui/editor/preview/preview_and_transport.h"
#include "ui/editor/rail/bin_column.h"
#include "ui/editor/rail/right_rail.h"
#include "ui/kit/appearance.h"
#include "ui/l10n/app_localizations.h"

namespace {

using namespace ui::editor::detail;

// What the pictures of one take need while they live: its folder with sibling takes for
// the bin, the host and the store.
class EditorSession : public QObject {
 public:
  // The siblings are written before the store is created, and load runs before scanBin.
  explicit EditorSession(const core::Sidecar& take) {
    const std::string folder = folder_.path().toStdString();
    writeSibling(folder, "Onboarding call", {"Welcome", "Account setup"}, 20000);
    writeSibling(folder, "Release demo", {"What is new", "Export settings", "Wrap-up"}, 15000);
    const std::string path = folder + "/Take.quorvane.json";
    core::SidecarEditor::write(path, take);
    store = core::StoryboardStore::create(
        host_.capture(), path, std::make_shared<core::MethodChannelPlayer>(host_.applicationEnd()));
    testing_support::runTask(store->load());
    testing_support::runTask(store->scanBin());
  }

  std::shared_ptr<core::StoryboardStore> store;
  engine::PlatformViewRegistry views;

 private:
  // Segment i starts at i × lengthMs and runs lengthMs plus i × 37 s, so segments overlap in the
  // source. For "Release demo" (15000) that gives 0–15000, 15000–67000 and 30000–119000, all
  // inside the fixed 200000 ms length.
  static void writeSibling(const std::string& folder, const std::string& title,
                           const std::vector<std::string>& segments, std::int64_t lengthMs) {
    core::Sidecar take{.generator = "brevanta/0.1.0", .file = title + ".mp4"};
    for (std::size_t i = 0; i < segments.size(); ++i) {
      const auto at = static_cast<std::int64_t>(i) * lengthMs;
      core::Segment segment{.id = "seg_0" + std::to_string(i + 1), .sourceInMs = at,
                            .sourceOutMs = at + lengthMs + static_cast<std::int64_t>(i) * 37000};
      segment.title = segments[i];
      take.order.push_back(segment.id);
      take.segments.push_back(std::move(segment));
    }
    take.durationMs = 200000;
    take.aiTitle = title;
    core::SidecarEditor::write(folder + "/" + title + ".quorvane.json", take);
  }

  QTemporaryDir folder_;
  screenshots::ScriptedHost host_;
};

// A take of five segments, the second cut out, with a transcript of a line every 5 to 6 s.
core::Sidecar demoTake() {
  core::Sidecar take{.generator = "brevanta/0.1.0", .file = "Take.mp4", .durationMs = 150000};
  const char* const titles[] = {"Opening the editor", nullptr, "Trimming the long pause", nullptr,
                                "Sharing the cut"};
  for (int i = 0; i < 5; ++i) {
    core::Segment segment{.id = "seg_0" + std::to_string(i + 1), .sourceInMs = i * 30000,
                          .sourceOutMs = (i + 1) * 30000};
    if (titles[i] != nullptr) segment.title = titles[i];
    if (i == 1) {
      segment.state = core::kStateDeleted;
    } else {
      take.order.push_back(segment.id);
    }
    take.segments.push_back(std::move(segment));
  }
  const char* const lines[] = {
      "So here we open the editor on the take we just recorded.",
      "Um...",
      "The reel shows every segment in the order it plays.",
      "You know, this part was a false start.",
      "Let me try that again from the top.",
      "Drag an edge to trim, or click a seam to cut.",
      "The transcript follows the playhead as it moves.",
      "Click a line to jump there; select it and press Backspace to cut it.",
      "Suggestions find the filler words and the long silences.",
      "One click removes them all, and one undo brings them back.",
      "The look panel frames the picture for the export.",
      "Nothing re-encodes until you hand it off.",
      "Basically.",
      "That is the whole tour.",
  };
  // Cues last 4500, 5100 or 5700 ms in turn, with 600 ms between them. Each takes its segment from
  // its start alone, e.g. cue 4 runs from 24900 to 30000 in seg_01, and cue 5 starts at 30600 in
  // seg_02, the deleted segment.
  std::int64_t at = 1000;
  for (std::size_t i = 0; i < std::size(lines); ++i) {
    const std::int64_t length = 4500 + static_cast<std::int64_t>(i % 3) * 600;
    take.cues.push_back({.segId = "seg_0" + std::to_string(at / 30000 + 1), .startMs = at,
                         .endMs = at + length, .text = lines[i]});
    // Two pauses long enough to count as silences.
    at += length + (i == 3 ? 2300 : i == 11 ? 3100 : 600);
  }
  take.extra["look"] = {{"ground", 1}, {"paddingPx", 32}, {"cornerRadiusPx", 12},
                        {"autoZoom", true}, {"smoothCursor", false}};
  return take;
}

// Turns the event loop until the host's answers (thumbnails, frames) have been shown.
void settle() {
  // The wait is a fixed 400 ms of wall time, not a condition; each processEvents call runs for at
  // most 20 ms.
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 400) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The page takes ownership of the session, so the returned Shot's page keeps the store, host and
// folder alive while the picture lives.
screenshots::Shot shotOf(QString name, std::unique_ptr<QWidget> page,
                         std::unique_ptr<EditorSession> session, QSize size) {
  page->setAutoFillBackground(true);
  QPalette palette = page->palette();
  palette.setColor(QPalette::Window, ui::editorPalette().paper);
  page->setPalette(palette);
  session.release()->setParent(page.get());  // after the widgets, so it ends after them
  page->resize(size);
  page->setAttribute(Qt::WA_DontShowOnScreen);
  page->show();
  settle();
  return {std::move(name), std::move(page), size};
}

// The preview row of the centre column with the look panel open beside it.
screenshots::Shot previewWithLook() {
  // The preview has stretch 1 and the look panel 0, so the preview takes any extra width.
  auto session = std::make_unique<EditorSession>(demoTake());
  session->store->scrubTo(41250);
  auto page = std::make_unique<QWidget>();
  auto* row = new QHBoxLayout(page.get());
  row->setContentsMargins(22, 22, 26, 0);
  row->setSpacing(22);
  row->addWidget(new PreviewAndTransport(session->store, session->views, page.get()), 1);
  row->addWidget(new LookPanel(session->store, page.get()), 0, Qt::AlignTop);
  return shotOf("preview-look", std::move(page), std::move(session), QSize(880, 500));
}

// An empty cut: no frame, no caption label, no time.
screenshots::Shot previewOfEmptyCut() {
  // Segments and cues stay; only the order is emptied, so nothing is in the cut.
  core::Sidecar take = demoTake();
  take.order.clear();
  take.extra.erase("look");
  auto session = std::make_unique<EditorSession>(take);
  auto page = std::make_unique<QWidget>();
  auto* row = new QHBoxLayout(page.get());
  row->setContentsMargins(22, 22, 26, 0);
  row->addWidget(new PreviewAndTransport(session->store, session->views, page.get()));
  return shotOf("preview-empty", std::move(page), std::move(session), QSize(560, 420));
}

// The stretch before the rail keeps it at the page's right edge. Cue 6 is selected with the
// store's current cue revision.
screenshots::Shot rail(bool suggestions) {
  auto session = std::make_unique<EditorSession>(demoTake());
  core::StoryboardStore& store = *session->store;
  store.scrubTo(20000);
  auto page = std::make_unique<QWidget>();
  auto* row = new QHBoxLayout(page.get());
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch(1);
  auto* widget = new RightRail(session->store, page.get());
  widget->setShowSuggestions(suggestions);
  const auto& cues = store.sidecar().cues;
  widget->setSelectedCue(ui::editor::CueSelection{cues[6], store.cuesRevision(), 6});
  row->addWidget(widget);
  return shotOf(suggestions ? "rail-suggestions" : "rail-transcript", std::move(page),
                std::move(session), QSize(272, 640));
}

// The stretch after the column keeps the bin at the left edge.
screenshots::Shot bin() {
  auto session = std::make_unique<EditorSession>(demoTake());
  auto page = std::make_unique<QWidget>();
  auto* row = new QHBoxLayout(page.get());
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(new BinColumn(session->store, page.get()));
  row->addStretch(1);
  return shotOf("bin", std::move(page), std::move(session), QSize(196, 640));
}

const screenshots::ShotRegistration kPreview("preview", [](const ui::AppLocalizations&) {
  std::vector<screenshots::Shot> shots;
  shots.push_back(previewWithLook());
  shots.push_back(previewOfEmptyCut());
  shots.push_back(rail(false));
  shots.push_back(rail(true));
  shots.push_back(bin());
  return shots;
});

}  // namespace
