#pragma once

#include <memory>

#include <QWidget>

#include "core/editor/storyboard_store.h"
#include "ui/kit/store_binding.h"

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace engine {
class PlatformViewRegistry;
}

namespace ui::editor::detail {

class LookPanel;

// The middle of the editor: the preview (with the look panel beside it while shown) over
// the reel, and the store's error while there is one. The error line lies over the foot of
// the column, in the reel's bottom padding, so it moves nothing when it comes and goes, and
// keeps clear of the sides that open drawers cover.
class CentreColumn : public QWidget {
 public:
  // `views` gives the preview its player view; it must outlive the column.
  CentreColumn(std::shared_ptr<core::StoryboardStore> store, engine::PlatformViewRegistry& views,
               QWidget* parent = nullptr);

  void setShowLook(bool showLook);
  bool showLook() const { return showLook_; }
  // How far drawers lie over the column's left and right sides.
  void setCoveredSides(int left, int right);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildLayout();
  void sync();
  void placeErrorLine();

  std::shared_ptr<core::StoryboardStore> store_;
  engine::PlatformViewRegistry& views_;
  bool showLook_ = false;
  int coveredLeft_ = 0;
  int coveredRight_ = 0;

  QHBoxLayout* previewRow_{};  // the preview, then the look panel
  QWidget* lookGap_{};
  LookPanel* lookPanel_{};
  QVBoxLayout* reelSlot_{};
  QLabel* error_{};
  StoreBinding binding_{*store_, this, [this] { sync(); }};  // ends first
};

}  // namespace ui::editor::detail
