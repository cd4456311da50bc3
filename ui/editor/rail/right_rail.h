#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QWidget>

#include "core/editor/storyboard_store.h"
#include "ui/editor/cue_selection.h"
#include "ui/kit/store_binding.h"

class QStackedWidget;

namespace ui::editor::detail {

class RailTabs;
class Suggestions;
class Transcript;

// The editor's right column, 272 wide: two tabs over the transcript (each caption line of
// the take, tinted near the playhead, clicked to seek and selected for cutting) or the
// suggestions (filler words and long silences, removed in one step).
//
// The tab shown and the selected line are the editor screen's view state: the rail shows
// what the setters give it and reports a press through `onTab` and `onSelectCue`, leaving the
// change to the screen. The line stays selected only while the store shows that very cue
// (the same cue revision and index). It follows the store through its own binding. The
// store must be loaded. Main thread only.
class RightRail final : public QWidget {
 public:
  RightRail(std::shared_ptr<core::StoryboardStore> store, QWidget* parent);

  void setShowSuggestions(bool showSuggestions);
  void setSelectedCue(std::optional<CueSelection> selected);
  // true asks for the suggestions tab, false for the transcript.
  void setOnTab(std::function<void(bool)> onTab);
  // Nothing asks to clear the selection.
  void setOnSelectCue(std::function<void(std::optional<CueSelection>)> onSelectCue);

  // The tabs' contents (for tests and benchmarks).
  Transcript& transcript() const { return *transcript_; }
  Suggestions& suggestions() const { return *suggestions_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void buildLayout();
  void sync();

  const std::shared_ptr<core::StoryboardStore> store_;
  bool showSuggestions_ = false;

  RailTabs* tabs_{};
  QStackedWidget* pages_{};
  Transcript* transcript_{};
  Suggestions* suggestions_{};

  ui::StoreBinding binding_{*store_, this, [this] { sync(); }};
};

}  // namespace ui::editor::detail
