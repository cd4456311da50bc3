/*
 * Shows transcription progress on the rail's drawer rib. It marks the rib when a run that finished
 * while the rail was hidden changed the cues, and showing the rail clears the mark. sync compares
 * the store's cue revision at the start and at the end of a run.
 */
#include "ui/editor/transcription_notice.h"

#include <utility>

#include <QEvent>
#include <QWidget>

#include "core/editor/storyboard_store.h"
#include "ui/editor/drawer_rib.h"
#include "ui/l10n/app_localizations.h"

namespace ui::editor::detail {

QString transcriptionNote(const core::StoryboardStore& store) {
  if (!store.transcribing()) return {};
  const AppLocalizations& texts = l10n();
  const std::optional<int> percent = store.transcriptionPercent();
  return percent ? texts.benchTranscribingPercent(*percent) : texts.benchTranscribing();
}

TranscriptionNotice::TranscriptionNotice(std::shared_ptr<core::StoryboardStore> store,
                                         DrawerRib& rib, QWidget& rail, QObject* parent)
    : QObject(parent), store_(std::move(store)), rib_(rib), rail_(rail) {
  rail_.installEventFilter(this);
  sync();
}

bool TranscriptionNotice::eventFilter(QObject*, QEvent* event) {
  if (event->type() == QEvent::Show) rib_.setMarked(false);
  return false;
}

void TranscriptionNotice::sync() {
  const bool running = store_->transcribing();
  // Remembers the cue revision when a run is first seen, so that its end can tell whether the run
  // changed anything.
  if (running && !runningFrom_) runningFrom_ = store_->cuesRevision();
  if (!running && runningFrom_) {
    // For example, a run that started at revision 4 and ended at 5 with the rail hidden marks the
    // rib. An unchanged revision or a visible rail leaves it unmarked.
    if (*runningFrom_ != store_->cuesRevision() && !rail_.isVisible()) rib_.setMarked(true);
    runningFrom_.reset();
  }
  rib_.setBusy(running);
  rib_.setNote(transcriptionNote(*store_));
}

}  // namespace ui::editor::detail
