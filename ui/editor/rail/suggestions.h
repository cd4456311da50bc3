#pragma once

#include <memory>

#include <QWidget>

namespace core {
class StoryboardStore;
}

namespace ui::editor::detail {

class SuggestionBlock;

// The rail's suggestions tab: how many filler words and long silences the store found, the
// silences' total length, and for each kind an action that tightens the cut (both remove
// every suggestion of both kinds in one undoable step); an action is inert while its count
// is 0. A footnote sits at the bottom. Its owner calls sync() when the store changed. The
// store must be loaded. Main thread only.
class Suggestions final : public QWidget {
 public:
  Suggestions(std::shared_ptr<core::StoryboardStore> store, QWidget* parent);

  void sync();

  // The blocks (for tests).
  const SuggestionBlock& fillers() const { return *fillers_; }
  const SuggestionBlock& silences() const { return *silences_; }

 private:
  const std::shared_ptr<core::StoryboardStore> store_;
  SuggestionBlock* fillers_{};
  SuggestionBlock* silences_{};
};

}  // namespace ui::editor::detail
