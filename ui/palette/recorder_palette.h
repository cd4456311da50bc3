#pragma once

#include <memory>

#include <QWidget>

#include "core/recorder/recorder_store.h"
#include "ui/kit/store_binding.h"

class QStackedWidget;

namespace ui {

class Navigation;
class ProgressSpinner;

namespace palette::detail {
class Palette;
class PermissionWalkthrough;
class WindowFit;
}  // namespace palette::detail

// The home screen and the only one shown while recording: the recorder store's state with
// a body by phase — a progress indicator while the permissions are read, the permission
// walkthrough until screen capture is allowed, then the palette. Changes nothing itself:
// every control calls the store or an opening of `navigation`. The walkthrough is built
// the first time it is needed: most starts never show it. The window grows to show the
// body whole where the palette's size is too short for it. Main thread only.
class RecorderPalette final : public QWidget {
 public:
  // `navigation` must outlive the screen.
  RecorderPalette(std::shared_ptr<core::RecorderStore> store, Navigation& navigation,
                  QWidget* parent = nullptr);
  ~RecorderPalette() override;

  // The body shown now, and the others that can be (the walkthrough once it has been
  // shown, else null).
  QWidget* body() const;
  palette::detail::PermissionWalkthrough* walkthrough() const { return walkthrough_; }
  palette::detail::Palette& palette() const { return *palette_; }
  ProgressSpinner& spinner() const { return *spinner_; }

  // Applies what the store notified in this turn now (tests).
  void flush() { binding_.flush(); }

 protected:
  // The store hears whether the palette is on screen (see setPaletteShown).
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void buildLayout(Navigation& navigation);
  // The walkthrough, built now if it was never needed before.
  palette::detail::PermissionWalkthrough& shownWalkthrough();
  void sync();

  std::shared_ptr<core::RecorderStore> store_;
  QStackedWidget* bodies_{};
  QWidget* progress_{};
  ProgressSpinner* spinner_{};
  palette::detail::PermissionWalkthrough* walkthrough_{};
  palette::detail::Palette* palette_{};
  palette::detail::WindowFit* fit_{};
  ui::StoreBinding binding_{*store_, this, [this] { sync(); }};
};

}  // namespace ui
