#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include <QWidget>

#include "ui/editor/reel/edge_drag_event.h"
#include "ui/editor/reel/selection_fade.h"
#include "ui/editor/reel/trim_drag.h"
#include "ui/kit/store_binding.h"

namespace core {
class StoryboardStore;
}

namespace ui::editor::detail {

class ChapterTabs;
class Playhead;
class ReelHeading;
class Ruler;
class SprocketStrip;
class WaveformLane;

// The editor's timeline of the cut, under the preview: a heading with the store's status,
// then the body — a ruler of output time with the in and out marks, the chapter tabs, the
// sprocket strip of thumbnail clips and the waveform — crossed by the playhead. Every x of
// the body stands for output time in proportion to its width.
//
// The body is one gesture area: a press anywhere seeks there, and so does every step of a
// horizontal drag, except a drag that starts on a tab (which reorders the cut) or on a
// clip's edge handle (which trims that edge). A click on a tab or a clip selects its
// segment. Clips accept segments dropped from the reel bin.
//
// The reel changes the cut only through the store, and follows it through its own binding.
// It holds view state only: the drags it runs. The store must be loaded. Main thread only.
class TheReel final : public QWidget {
 public:
  TheReel(std::shared_ptr<core::StoryboardStore> store, QWidget* parent);

  // The reel's own operations, for a body `width` wide.

  // Seeks to the output position that `x` stands for; nothing for an empty cut.
  void seekTo(double x, double width);
  // One step of a trim drag: the scale is fixed at the start and only whole milliseconds
  // are sent. A save that fails at the end is logged (the store keeps it as its error).
  void edgeDrag(const EdgeDragEvent& event, double width);
  // A tab drag: its start, the distance moved so far, and its end, which reorders the cut
  // when the tab's centre passed a neighbour's midpoint.
  void startTabDrag(std::int64_t index);
  void moveTabDrag(double dx);
  void commitTabDrag(double width);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // What a press landed on.
  struct OnTab {
    std::int64_t index;
  };
  struct OnClip {
    std::string segmentId;
    std::optional<core::Edge> handle;  // the edge whose handle it was, if any
  };
  using PressTarget = std::variant<std::monostate, OnTab, OnClip>;

  // The press that is down: where, on what, and whether it has turned into a drag.
  struct Gesture {
    double pressX = 0;  // body coordinates
    double lastX = 0;
    PressTarget target;
    bool dragging = false;
  };

  void buildLayout();
  void sync();
  void placePlayhead();
  PressTarget targetAt(QPointF bodyPoint) const;
  void beginDrag(Gesture& gesture);
  void continueDrag(Gesture& gesture, double x);
  // Ends the gesture: a drag ends as its kind ends; a press that never moved is a click.
  void finishGesture(bool clicked);
  double bodyWidth() const;

  const std::shared_ptr<core::StoryboardStore> store_;
  SelectionFade fade_;

  // The drags the reel runs.
  std::optional<std::int64_t> tabDragIndex_;
  double tabDragDx_ = 0;
  TrimDrag trim_;
  std::optional<Gesture> gesture_;

  ReelHeading* heading_{};
  QWidget* body_{};
  Ruler* ruler_{};
  ChapterTabs* tabs_{};
  SprocketStrip* strip_{};
  WaveformLane* waveform_{};
  Playhead* playhead_{};

  ui::StoreBinding binding_{*store_, this, [this] { sync(); }};
};

}  // namespace ui::editor::detail
