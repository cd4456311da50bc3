/*
 * Manages the annotation sheet's lifecycle: present builds the sheet on the main screen when
 * needed, translucent under a compositor and shaped otherwise; close hides it and schedules its
 * deletion; Escape closes it, then calls the dismiss callback.
 */
#include "host/overlays/annotate_overlay.h"

#include "host/overlays/annotate_view.h"
#include "host/overlays/overlay_screen.h"

namespace host {

ScreenAnnotateOverlay::ScreenAnnotateOverlay(std::function<void()> onDismiss)
    : onDismiss_(std::move(onDismiss)) {}

// After close, window_ is already null, so only a sheet that is still up is deleted here.
ScreenAnnotateOverlay::~ScreenAnnotateOverlay() { delete window_.data(); }

void ScreenAnnotateOverlay::present() {
  if (!window_) build();
  // Without a main screen no sheet is built, and present does nothing.
  if (!window_) return;
  // It covers its screen from the start; unmanaged, nothing would make it full-screen.
  window_->show();
  window_->raise();
  window_->activateWindow();
}

void ScreenAnnotateOverlay::close() {
  if (!window_) return;
  window_->hide();
  window_->deleteLater();
  window_ = nullptr;
}

AnnotateView* ScreenAnnotateOverlay::sheet() const { return window_.data(); }

void ScreenAnnotateOverlay::build() {
  QScreen* screen = mainScreen();
  if (screen == nullptr) return;
  const SheetLook look = compositorRunning() ? SheetLook::translucent : SheetLook::shaped;
  window_ = new AnnotateView(*screen, look, [this] { closeByEscape(); });
}

void ScreenAnnotateOverlay::closeByEscape() {
  close();
  if (onDismiss_) onDismiss_();
}

}  // namespace host
