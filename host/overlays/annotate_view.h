#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QRegion>
#include <QWidget>

#include "host/overlays/arrow_geometry.h"

class QScreen;

// The annotation sheet: one frameless window over a whole screen on which the user draws
// pen strokes and arrows. Main thread only.
namespace host {

// How the sheet lets the desktop show through.
enum class SheetLook {
  // A compositor blends the window: a nearly clear sheet with smoothed strokes.
  translucent,
  // No compositor: the window is shaped to the strokes, drawn without smoothing in their
  // one colour, and to the hint's box.
  shaped,
};

// Either way the sheet holds the pointer while it is up, so every click on other programs'
// windows and the desktop comes to it, while the program's own windows keep theirs.
class AnnotateView final : public QWidget {
 public:
  // `onEscape` runs at most once, on the first Escape.
  AnnotateView(QScreen& screen, SheetLook look, std::function<void()> onEscape);
  ~AnnotateView() override;

  const QList<AnnotateStroke>& strokes() const { return strokes_; }
  AnnotateTool tool() const { return tool_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void drawingChanged();
  QRegion hintRegion() const;

  const SheetLook look_;
  std::function<void()> onEscape_;
  QList<AnnotateStroke> strokes_;  // finished, oldest first
  std::optional<AnnotateStroke> current_;
  AnnotateTool tool_ = AnnotateTool::pen;
  QRegion finishedShape_;  // shaped look: the area the finished strokes cover
  QRegion strokesShape_;   // shaped look: that and the stroke in progress
  bool pointerHeld_ = false;
};

}  // namespace host
