#pragma once

#include <memory>

#include "core/editor/storyboard_store.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/store_binding.h"

namespace ui::editor::detail {

// The status bar's save note: "● Autosaved · original take untouched" in the editor's ok
// colour while the take's project file is written after every change, and the note that it
// is not saved, in the colour of the editor's errors, from a write that failed until one
// succeeds. Follows the store. Main thread only.
class AutosaveNote final : public ElidedLabel {
 public:
  explicit AutosaveNote(std::shared_ptr<core::StoryboardStore> store, QWidget* parent = nullptr);

 private:
  void sync();

  std::shared_ptr<core::StoryboardStore> store_;
  StoreBinding binding_{*store_, this, [this] { sync(); }};
};

}  // namespace ui::editor::detail
