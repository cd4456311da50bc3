#pragma once

#include <functional>

#include <QPointer>

#include "host/contract/capture_services.h"

// The annotation overlay: the drawing sheet over the main screen, built when presented and
// discarded, with its drawing, when closed. Main thread only.
namespace host {

class AnnotateView;

class ScreenAnnotateOverlay final : public AnnotateOverlay {
 public:
  // `onDismiss` runs when the user closes the sheet with Escape, after the sheet has left
  // the screen.
  explicit ScreenAnnotateOverlay(std::function<void()> onDismiss);
  ~ScreenAnnotateOverlay() override;

  void present() override;
  void close() override;

  // The sheet on screen, none before the first present and after closing.
  AnnotateView* sheet() const;

 private:
  void build();
  void closeByEscape();

  std::function<void()> onDismiss_;
  // Owned: deleted on close (later, as its own Escape may be what closes it).
  QPointer<AnnotateView> window_;
};

}  // namespace host
