#pragma once

#include <array>
#include <memory>

#include <QWidget>

class QScrollArea;

#include "core/editor/storyboard_store.h"
#include "ui/kit/store_binding.h"

namespace ui::editor::detail {

class CycleRow;
class GroundSwatch;
class LookToggle;

// The look editor beside the preview, 214 wide: the four grounds, the padding and corner
// values (each press moves to the next of a fixed cycle) and the two switches, over a
// footnote. Every change stores a copy of the take's look with one field replaced; the store
// saves it without an undo step. A save that fails is logged and the panel stays usable.
// Its content scrolls when it is taller than the panel.
//
// It follows the store through its own binding and holds no state. The store must be
// loaded. Main thread only.
class LookPanel final : public QWidget {
 public:
  LookPanel(std::shared_ptr<core::StoryboardStore> store, QWidget* parent);

  // As tall as its content; it scrolls when given less.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void buildLayout();
  QWidget* buildContent();
  void sync();
  void change(const core::LookChanges& changes);

  const std::shared_ptr<core::StoryboardStore> store_;

  QScrollArea* scroll_{};
  std::array<GroundSwatch*, 4> swatches_{};
  CycleRow* padding_{};
  CycleRow* corner_{};
  LookToggle* autoZoom_{};
  LookToggle* smoothCursor_{};

  ui::StoreBinding binding_{*store_, this, [this] { sync(); }};
};

}  // namespace ui::editor::detail
