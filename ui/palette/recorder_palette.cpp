/*
 * Holds the recorder's bodies in a stack: a spinner while checking, the permission walkthrough, or
 * the main palette. `sync` picks one from the store's phase. The walkthrough is created only the
 * first time the store needs permission. A `WindowFit` follows each body and is scheduled after
 * every sync to fit the window to the body shown. Showing and hiding this widget are reported to
 * the store.
 */
#include "ui/palette/recorder_palette.h"

#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/recorder/recorder_store.h"
#include "ui/app/first_paint_log.h"
#include "ui/kit/progress_spinner.h"
#include "ui/palette/palette.h"
#include "ui/palette/permission_walkthrough.h"
#include "ui/palette/window_fit.h"

namespace ui {

using core::RecorderPhase;
using palette::detail::Palette;
using palette::detail::PermissionWalkthrough;
using palette::detail::WindowFit;

RecorderPalette::RecorderPalette(std::shared_ptr<core::RecorderStore> store,
                                 Navigation& navigation, QWidget* parent)
    : QWidget(parent), store_(std::move(store)) {
  buildLayout(navigation);
  sync();
}

RecorderPalette::~RecorderPalette() = default;

void RecorderPalette::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The store learns of every show and hide, after the base class has handled the event.
  store_->setPaletteShown(true);
}

void RecorderPalette::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  store_->setPaletteShown(false);
}

void RecorderPalette::buildLayout(Navigation& navigation) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 20);
  // Every body is made inside its parent: a tree moved into another parent is polished
  // and measured again.
  bodies_ = new QStackedWidget(this);
  layout->addWidget(bodies_);
  // The progress page only centres the spinner.
  progress_ = new QWidget(bodies_);
  auto* centred = new QVBoxLayout(progress_);
  spinner_ = new ProgressSpinner(progress_);
  centred->addWidget(spinner_, 0, Qt::AlignCenter);
  bodies_->addWidget(progress_);
  palette_ = new Palette(store_, navigation, bodies_);
  bodies_->addWidget(palette_);
  // The fit measures the palette or the walkthrough; the progress page gives nullptr.
  fit_ = new WindowFit(
      *this,
      [this]() -> QWidget* {
        QWidget* shown = body();
        return shown == palette_ || shown == walkthrough_ ? shown : nullptr;
      },
      store_->capture());
  fit_->follow(*palette_);
  // Logs under a start-up label when the palette is first painted.
  logFirstPaint(*palette_, "start-up: the palette is painted");
}

PermissionWalkthrough& RecorderPalette::shownWalkthrough() {
  // Created on first need and kept; every later call returns the same widget.
  if (walkthrough_ == nullptr) {
    walkthrough_ = new PermissionWalkthrough(store_, bodies_);
    bodies_->addWidget(walkthrough_);
    fit_->follow(*walkthrough_);
  }
  return *walkthrough_;
}

QWidget* RecorderPalette::body() const { return bodies_->currentWidget(); }

void RecorderPalette::sync() {
  // Only the body on screen follows the store; another one catches up as it is shown.
  switch (store_->phase()) {
    // The checking phase shows only the spinner and reads nothing more from the store.
    case RecorderPhase::checking:
      bodies_->setCurrentWidget(progress_);
      break;
    case RecorderPhase::needsPermission: {
      PermissionWalkthrough& walkthrough = shownWalkthrough();
      // Synced before it becomes current, so it never appears with stale permissions.
      walkthrough.sync();
      bodies_->setCurrentWidget(&walkthrough);
      break;
    }
    case RecorderPhase::idle:
    case RecorderPhase::recording:
    case RecorderPhase::saving:
      // Synced before it becomes current, like the walkthrough.
      palette_->sync();
      bodies_->setCurrentWidget(palette_);
      break;
  }
  // Another body may need another height.
  fit_->schedule();
}

}  // namespace ui
