#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QWidget>

#include "core/model/storyboard.h"
#include "ui/editor/cue_selection.h"
#include "ui/editor/rail/transcript_line.h"

class QListView;

namespace core {
class StoryboardStore;
}

namespace ui::editor::detail {

class TranscriptModel;

// The rail's transcript tab: one line per cue of the take, in the sidecar's order, over a
// footnote. Lines whose start plays within 6 s of the playhead are tinted; lines whose start
// was cut out are struck through and never tinted; the selected line is tinted in accent.
// A click (or Return or Space on the current line) selects the line, or deselects it when it
// was selected, and then seeks to where the line starts in the cut; a cut-out line only
// changes the selection.
//
// Only the lines in view are measured in turn, painted and mapped into the cut, so long
// transcripts stay cheap. Its owner calls sync() when the store or the selection changed.
// The store must be loaded. Main thread only.
class Transcript final : public QWidget {
 public:
  Transcript(std::shared_ptr<core::StoryboardStore> store, QWidget* parent);
  ~Transcript() override;

  void setSelectedCue(std::optional<CueSelection> selected);
  void setOnSelectCue(std::function<void(std::optional<CueSelection>)> onSelectCue);
  void sync();

  // How line `row` is drawn now: cut out, near the playhead, selected.
  TranscriptLineState lineState(int row) const;
  // The list (for tests and benchmarks).
  QListView& list() const { return *list_; }

 private:
  // Where a line's start plays in the cut, once it was asked for.
  struct MappedStart {
    bool mapped = false;
    std::optional<std::int64_t> outputMs;
  };

  bool isSelected(std::size_t row) const;
  std::optional<std::int64_t> outputStartOf(int row) const;
  void activate(int row);

  const std::shared_ptr<core::StoryboardStore> store_;
  std::optional<CueSelection> selected_;
  std::function<void(std::optional<CueSelection>)> onSelectCue_;
  std::optional<std::uint64_t> shownRevision_;
  // The lines' starts in the cut, mapped as lines are painted; they hold for the cues and
  // the cut they were mapped for, so a move of the playhead maps nothing again.
  mutable std::vector<MappedStart> starts_;
  std::vector<core::RenderSpan> mappedPlan_;

  TranscriptModel* model_{};
  QListView* list_{};
};

}  // namespace ui::editor::detail
