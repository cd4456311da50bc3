/*
 * Builds the library screen's pictures over temporary folders of written takes, with the host's
 * thumbnail replies held back and answered by hand. LibraryShot writes each take into its own
 * folder, builds the screen on a store over that folder, types the query, and then answers every
 * pending thumbnail call with a tinted test picture or an error. The registration makes three
 * pictures from it at 980 × 700: six varied takes, no takes, and a query that matches nothing.
 */
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "core/library/library_store.h"
#include "screenshots/scripted_host.h"
#include "screenshots/shots.h"
#include "support/run_task.h"
#include "tests/ui/library/take_folder.h"
#include "ui/l10n/app_localizations.h"
#include "ui/library/library_screen.h"

namespace {

using namespace std::chrono_literals;
using testing_support::LibraryTake;

// The library over a folder of `takes`, with `query` typed into the search, after the
// host has answered every card's frame (a take named "… no frame" gets none).
class LibraryShot : public QWidget {
 public:
  LibraryShot(const std::vector<LibraryTake>& takes, const QString& query) {
    for (const LibraryTake& take : takes) {
      testing_support::writeLibraryTake(folder_.path().toStdString(), take);
    }
    // Thumbnail calls are not answered automatically, so they stay pending until answerFrames
    // answers them with chosen pictures.
    host_.captureHost().stopReplyingAlways("thumbnail");
    screen_ = new ui::LibraryScreen(store_, host_.capture(), {[](auto&) {}, [] {}}, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen_);
    setAttribute(Qt::WA_DontShowOnScreen);
    resize(980, 700);
    show();
    screen_->searchField().setText(query);
    // The first drain lets the screen list the takes and send its thumbnail calls; the second
    // drain shows the answers.
    testing_support::drainEvents();
    answerFrames();
    testing_support::drainEvents();
  }

  // The screen goes before the host whose channel it holds.
  ~LibraryShot() override { delete screen_; }

 private:
  // A take whose path contains "no frame" gets an error; the others take the five tints in turn,
  // in the order their calls are pending. For aFewTakes, the five takes with a frame use tints 0
  // to 4, because next only grows on success.
  void answerFrames() {
    const QColor tints[] = {QColor(0x4A6FA5), QColor(0x5B8C6E), QColor(0xA5664A),
                            QColor(0x7A5BA5), QColor(0x8C8C5B)};
    int next = 0;
    for (auto& call : host_.captureHost().pending()) {
      const std::string path = *call.arguments.asMap()->find("path")->asString();
      if (path.find("no frame") != std::string::npos) {
        call.result.error("thumb_failed", "no video frame");
      } else {
        call.result.success(engine::Value(screenshots::testPicturePng(320, 180, tints[next++ % 5])));
      }
    }
    // Every pending call has an answer by now, so the list is emptied.
    host_.captureHost().pending().clear();
  }

  QTemporaryDir folder_;
  screenshots::ScriptedHost host_;
  // Declared after folder_ because its initializer reads folder_'s path.
  std::shared_ptr<core::LibraryStore> store_ =
      std::make_shared<core::LibraryStore>(folder_.path().toStdString());
  ui::LibraryScreen* screen_{};
};

// The takes cover exported, published to Drive, untitled with no kept segments, a failed frame, a
// long title and ages from minutes to weeks.
std::vector<LibraryTake> aFewTakes() {
  return {
      {.name = "Brevanta 2026-03-12 at 09.14.55", .title = "Quarterly review walkthrough",
       .exported = true, .durationMs = 754000, .keptSegments = 6, .age = 12min},
      {.name = "Brevanta 2026-03-12 at 07.02.10", .title = "Bug repro: export stalls at 99 %",
       .publishedToDrive = true, .durationMs = 83000, .keptSegments = 1, .age = 3h},
      {.name = "Brevanta 2026-03-11 at 16.40.00", .durationMs = 5000, .keptSegments = 0,
       .age = 30h},
      {.name = "Brevanta 2026-03-09 at 11.20.31 no frame", .title = "Onboarding — first steps",
       .durationMs = 3725000, .keptSegments = 22, .age = 74h},
      {.name = "Brevanta 2026-02-27 at 15.05.45",
       .title = "Design critique of the new export sheet, with every comment from the team",
       .exported = true, .durationMs = 1290000, .keptSegments = 9, .age = 13 * 24h},
      {.name = "Brevanta 2026-01-30 at 10.00.00", .title = "Standup", .durationMs = 65000,
       .age = 41 * 24h},
  };
}

const screenshots::ShotRegistration kLibrary("library", [](const ui::AppLocalizations&) {
  std::vector<screenshots::Shot> shots;
  shots.push_back({"library", std::make_unique<LibraryShot>(aFewTakes(), QString()), QSize(980, 700)});
  shots.push_back({"library-empty", std::make_unique<LibraryShot>(std::vector<LibraryTake>{}, QString()),
                   QSize(980, 700)});
  // No name or title in aFewTakes contains "zebra", so this shows the screen with no match.
  shots.push_back({"library-no-match", std::make_unique<LibraryShot>(aFewTakes(), "zebra  "),
                   QSize(980, 700)});
  return shots;
});

}  // namespace
