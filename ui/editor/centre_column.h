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
// the reel, and the store's error under them while there is one.
class CentreColumn : public QWidget {
 public:
  // `views` gives the preview its player view; it must outlive the column.
  CentreColumn(std::shared_ptr<core::StoryboardStore> store, engine::PlatformViewRegistry& views,
               QWidget* parent = nullptr);

  void setShowLook(bool showLook);
  bool showLook() const { return showLook_; }

 private:
  void buildLayout();
  void sync();

  std::shared_ptr<core::StoryboardStore> store_;
  engine::PlatformViewRegistry& views_;
  bool showLook_ = false;

  QHBoxLayout* previewRow_{};  // the preview, then the look panel
  QWidget* lookGap_{};
  LookPanel* lookPanel_{};
  QVBoxLayout* reelSlot_{};
  QLabel* error_{};
  StoreBinding binding_{*store_, this, [this] { sync(); }};  // ends first
};

}  // namespace ui::editor::detail
