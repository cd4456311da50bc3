#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QMenu>
#include <QTabBar>
#include <QTemporaryDir>

#include "base/async.h"
#include "core/editor/storyboard_store.h"
#include "core/model/sidecar_editor.h"
#include "engine/platform_views.h"
#include "screenshots/scripted_host.h"
#include "screenshots/shots.h"
#include "tests/support/run_task.h"
#include "services/ai_key_store.h"
#include "ui/editor/drawer_rib.h"
#include "ui/editor/header_row.h"
#include "ui/editor/key_dialog.h"
#include "ui/editor/storyboard_screen.h"
#include "ui/editor/underline_action.h"
#include "ui/l10n/app_localizations.h"

namespace {

using namespace ui;

// What the pictures' editors stand on, kept for the whole run.
struct EditorWorld {
  QTemporaryDir folder;
  screenshots::ScriptedHost host;
  engine::PlatformViewRegistry views;
  services::FileAiKeyStore keys{folder.path().toStdString() + "/no-such-key"};

  std::string sidecarPath(const char* take = "Take") const {
    return folder.path().toStdString() + "/" + take + ".quorvane.json";
  }
};

EditorWorld& world() {
  static EditorWorld instance;
  return instance;
}

// A 4-minute take cut into seven segments, one deleted, with a transcript and an AI title.
core::Sidecar generatedTake() {
  core::Sidecar take;
  take.generator = "brevanta/0.1.0";
  take.file = "Brevanta 2026-03-14 at 10.42.07.mp4";
  take.durationMs = 252000;
  take.aiTitle = "Setting up the nightly build";
  const std::int64_t cuts[] = {0, 21000, 48000, 90500, 131000, 170000, 214000, 252000};
  for (int i = 0; i < 7; ++i) {
    core::Segment segment;
    segment.id = "seg_0" + std::to_string(i + 1);
    segment.sourceInMs = cuts[i];
    segment.sourceOutMs = cuts[i + 1];
    if (i == 3) segment.state = core::kStateDeleted;
    if (i != 3) take.order.push_back(segment.id);
    take.segments.push_back(std::move(segment));
  }
  const char* lines[] = {"Okay so today we set up the nightly build.",
                         "um",
                         "First, the runner needs a clean checkout every night.",
                         "Then we cache the toolchain so it does not download again.",
                         "you know",
                         "The tests run in parallel, four at a time.",
                         "When something fails, the log lands in the team channel.",
                         "That's the whole pipeline. Thanks for watching."};
  std::int64_t at = 2000;
  for (const char* line : lines) {
    take.cues.push_back({"seg_01", at, at + 4200, line});
    at += 30000;
  }
  return take;
}

// An editor on the generated take, its store first worked on by `prepare`; its project file
// is named after `take`.
std::unique_ptr<StoryboardScreen> editorScreen(
    const std::function<void(core::StoryboardStore&)>& prepare = {}, const char* take = "Take") {
  EditorWorld& w = world();
  core::SidecarEditor::write(w.sidecarPath(take), generatedTake());
  auto store = core::StoryboardStore::create(
      w.host.capture(), w.sidecarPath(take),
      std::make_shared<core::MethodChannelPlayer>(w.host.applicationEnd()));
  testing_support::runTask(store->load());
  store->setPlayhead(61000);
  if (prepare) prepare(*store);
  auto screen = std::make_unique<StoryboardScreen>(
      store, w.views, w.keys, editor::detail::BackTarget{l10n().appTitle(), [] {}});
  QCoreApplication::processEvents();
  return screen;
}

const screenshots::ShotRegistration kEditor("editor", [](const AppLocalizations&) {
  std::vector<screenshots::Shot> shots;
  shots.push_back({"editor-1100", editorScreen(), QSize(1100, 740)});
  shots.push_back({"editor-1300", editorScreen(), QSize(1300, 740)});

  // The look panel beside the preview, and the rail on its other tab.
  auto looking = editorScreen();
  for (auto* action : looking->findChildren<editor::detail::UnderlineAction*>()) {
    if (action->text() == l10n().benchLook()) action->click();
  }
  looking->findChild<QTabBar*>()->setCurrentIndex(1);
  QCoreApplication::processEvents();
  shots.push_back({"editor-1300-look", std::move(looking), QSize(1300, 740)});

  // The lifted segment drawn in its seam of the reel.
  shots.push_back({"editor-1100-deleted",
                   editorScreen([](core::StoryboardStore& store) { store.toggleShowDeleted(); }),
                   QSize(1100, 740)});

  // A transcription running, told with how far it has come on the rail's rib and tab, and an
  // error under the reel beside the rail's open drawer.
  auto transcribing = editorScreen([](core::StoryboardStore& store) {
    testing_support::FakeHost& host = world().host.captureHost();
    const auto asked = [&] {
      return std::count(host.log().begin(), host.log().end(), "transcribe");
    };
    const auto askedBefore = asked();
    base::spawn(store.transcribe(), "transcribe");
    testing_support::processEventsUntil([&] { return asked() > askedBefore; });
    host.callApplication("transcriptionProgress",
                         engine::ValueMap{{"path", store.mediaPath()}, {"percent", 42}});
    // A split on a seam fails.
    store.setPlayhead(21000);
    store.splitHere();
    store.setPlayhead(61000);
  });
  for (auto* rib : transcribing->findChildren<editor::detail::DrawerRib*>()) {
    if (rib->side() == editor::detail::RibSide::right) rib->click();
  }
  QCoreApplication::processEvents();
  shots.push_back({"editor-1100-transcribing", std::move(transcribing), QSize(1100, 740)});

  // The menu as it opens under its button.
  auto screen = editorScreen();
  QMenu* headerMenu = nullptr;
  for (QWidget* child : screen->findChildren<QWidget*>()) {
    if (auto* header = dynamic_cast<editor::detail::HeaderRow*>(child)) headerMenu = &header->menu();
  }
  auto menu = std::unique_ptr<QWidget>(headerMenu);
  menu->setParent(nullptr);
  shots.push_back({"editor-menu", std::move(menu), QSize()});

  // An edit whose save failed: a folder has taken the project file's place, for good.
  const std::filesystem::path sidecar = world().sidecarPath("Unsaved");
  std::filesystem::remove_all(sidecar);  // the folder of the picture before
  shots.push_back({"editor-not-saved",
                   editorScreen([&sidecar](core::StoryboardStore& store) {
                     std::filesystem::remove(sidecar);
                     std::filesystem::create_directories(sidecar / "occupied");
                     store.splitHere();
                   }, "Unsaved"),
                   QSize(1100, 740)});

  auto dialog = std::make_unique<editor::detail::KeyDialog>(world().keys, nullptr);
  // The key panel reads its store when it is first shown.
  dialog->show();
  QCoreApplication::processEvents();
  shots.push_back({"editor-key-dialog", std::move(dialog), QSize()});
  return shots;
});

}  // namespace
