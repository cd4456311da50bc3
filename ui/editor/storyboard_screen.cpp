/*
 * Builds the take editor's widget tree around one shared store and keeps the view state in the
 * screen. Each toggle callback flips its flag and calls applyViewState, which pushes all five view
 * fields to the centre column, work area and rail. Key presses reach the screen through an
 * application-wide event filter that passes those inside it to runKey, which maps them through the
 * editor key table to store commands. buildLayout must run before applyViewState, because it
 * creates the centre_, workArea_ and rail_ pointers that applyViewState dereferences.
 */
#include "ui/editor/storyboard_screen.h"

#include <utility>

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/editor/storyboard_store.h"
#include "ui/editor/ai_assist.h"
#include "ui/editor/centre_column.h"
#include "ui/editor/editor_keys.h"
#include "ui/editor/lift_selected.h"
#include "ui/editor/rail/bin_column.h"
#include "ui/editor/rail/right_rail.h"
#include "ui/editor/status_bar.h"
#include "ui/editor/transcription_notice.h"
#include "ui/editor/work_area.h"
#include "ui/kit/appearance.h"
#include "ui/kit/async_action.h"
#include "ui/kit/guarded.h"

namespace ui {

using editor::EditorCommand;
using editor::EditorKey;

StoryboardScreen::StoryboardScreen(std::shared_ptr<core::StoryboardStore> store,
                                   engine::PlatformViewRegistry& views, services::AiKeyStore& keys,
                                   editor::detail::BackTarget back, QWidget* parent)
    : QWidget(parent), store_(std::move(store)), views_(views), keys_(keys) {
  // A click on a part that takes no focus of its own brings the focus back into the screen.
  setFocusPolicy(Qt::ClickFocus);
  buildLayout(std::move(back));
  applyViewState();
  // Both actions are handed to runAction with this screen as owner; the constructor does not wait
  // for them.
  runAction(this, store_->scanBin(), "bin");
  runAction(this, store_->ensurePeaks(), "peaks");
  // Installed on the whole application, so key presses reach eventFilter before the focused child
  // sees them.
  qApp->installEventFilter(this);
}

StoryboardScreen::~StoryboardScreen() {
  // guarded wraps the call and it is invoked at once, so a failure while stopping the player is
  // not thrown out of the destructor.
  guarded([this] { store_->disposePlayer(); }, "stop the player")();
}

void StoryboardScreen::buildLayout(editor::detail::BackTarget back) {
  auto* header = new editor::detail::HeaderRow(
      store_, std::move(back),
      [this] {
        // Every toggle reapplies the whole view state, so the children always match the screen's
        // fields.
        showLook_ = !showLook_;
        applyViewState();
      },
      [this] { editor::runAiAssist(this, store_, keys_); });
  centre_ = new editor::detail::CentreColumn(store_, views_);
  workArea_ = new editor::detail::WorkArea(
      centre_,
      [this] {
        binOpen_ = !binOpen_;
        applyViewState();
      },
      [this] {
        railOpen_ = !railOpen_;
        applyViewState();
      });
  // The bin column and the rail are created without a parent and handed to the work area, which
  // places them.
  workArea_->setBinColumn(new editor::detail::BinColumn(store_, nullptr));
  rail_ = new editor::detail::RightRail(store_, nullptr);
  rail_->setOnTab([this](bool showSuggestions) {
    showSuggestions_ = showSuggestions;
    applyViewState();
  });
  rail_->setOnSelectCue(
      [this](std::optional<editor::CueSelection> cue) { setSelectedCue(std::move(cue)); });
  workArea_->setRail(rail_);
  // The work area reports how much of each side the drawers cover, and the centre column takes
  // those amounts.
  workArea_->setOnCentreCovered(
      [this](int left, int right) { centre_->setCoveredSides(left, right); });
  // Parented to the screen, so it lives as long as the screen does. It watches the rail and marks
  // the rail's rib.
  new editor::detail::TranscriptionNotice(store_, workArea_->railRib(), *rail_, this);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(header);
  column->addWidget(workArea_, 1);
  column->addWidget(new editor::detail::StatusBar(store_));
}

void StoryboardScreen::applyViewState() {
  centre_->setShowLook(showLook_);
  workArea_->setBinOpen(binOpen_);
  workArea_->setRailOpen(railOpen_);
  rail_->setShowSuggestions(showSuggestions_);
  rail_->setSelectedCue(selectedCue_);
}

void StoryboardScreen::setSelectedCue(std::optional<editor::CueSelection> cue) {
  selectedCue_ = std::move(cue);
  applyViewState();
}

bool StoryboardScreen::eventFilter(QObject* watched, QEvent* event) {
  // Anything not consumed returns false, so the event still reaches its target.
  if (event->type() != QEvent::KeyPress) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  // Only inside this screen's window: a dialog over it has keys of its own.
  if (widget == nullptr || (widget != this && !isAncestorOf(widget))) return false;
  const auto& press = static_cast<const QKeyEvent&>(*event);
  // A key in the table is consumed even when its command does nothing, for example play while
  // already playing. Keys outside the table pass on.
  return runKey(press.key(), press.modifiers());
}

bool StoryboardScreen::runKey(int key, Qt::KeyboardModifiers modifiers) {
  const std::optional<EditorKey> bound = editor::editorKeyFor(key, modifiers);
  if (!bound) return false;
  // A failed save of undo or redo is only logged: the store keeps the editor usable.
  guarded([&] {
    core::StoryboardStore& store = *store_;
    switch (bound->command) {
      case EditorCommand::togglePlay:
        runAction(this, store.togglePlay(), "play");
        break;
      case EditorCommand::play:
        if (!store.playing()) runAction(this, store.togglePlay(), "play");
        break;
      case EditorCommand::pause:
        if (store.playing()) runAction(this, store.togglePlay(), "pause");
        break;
      case EditorCommand::step:
        store.stepBy(bound->stepMs);
        break;
      case EditorCommand::markIn:
        store.setMarkIn();
        break;
      case EditorCommand::markOut:
        store.setMarkOut();
        break;
      case EditorCommand::snipMarked:
        store.snipMarkedRange();
        break;
      case EditorCommand::split:
        store.splitHere();
        break;
      case EditorCommand::lift:
        lift();
        break;
      case EditorCommand::undo:
        store.undo();
        break;
      case EditorCommand::redo:
        store.redo();
        break;
    }
  }, "editor key")();
  // True even when the command failed inside guarded, so the key is not also delivered to the
  // focused widget.
  return true;
}

void StoryboardScreen::lift() {
  // A selected transcript line takes precedence over the selected segment. Clearing it afterwards
  // means the next Backspace lifts the selected segment instead of the same span.
  if (selectedCue_) {
    store_->cutCueSpan(selectedCue_->cue);
    setSelectedCue(std::nullopt);
    return;
  }
  editor::liftSelectedWithStatus(*store_);
}

void StoryboardScreen::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), editorPalette().paper);
}

}  // namespace ui
