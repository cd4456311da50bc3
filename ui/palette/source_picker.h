#pragma once

#include <memory>

#include <QDialog>

namespace core {
class RecorderStore;
}

namespace ui {
class ThemedButton;
}

namespace ui::palette::detail {

class SourceGrid;

// The choice of what to record: a tile per listed source, and a button to drag a region
// instead. A tile selects its source and closes the dialog; the region button closes the
// dialog and then lets the user drag the region. Lists the store's sources as they are
// when it opens.
class SourcePicker final : public QDialog {
 public:
  SourcePicker(std::shared_ptr<core::RecorderStore> store, QWidget* parent);

  SourceGrid& grid() const { return *grid_; }
  ThemedButton& regionButton() const { return *region_; }

 private:
  void buildLayout();
  void pickRegion();

  std::shared_ptr<core::RecorderStore> store_;
  SourceGrid* grid_{};
  ThemedButton* region_{};
};

// Opens the picker, modal to `over`'s window, at 640 × 520 points (less on a smaller
// screen), centred over that window and within its screen; it deletes itself once closed.
// Main thread only.
SourcePicker& showSourcePicker(std::shared_ptr<core::RecorderStore> store, QWidget& over);

}  // namespace ui::palette::detail
