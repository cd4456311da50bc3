#include "host/overlays/region_picker.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include "base/log.h"
#include "host/desktop/shareable_content.h"
#include "host/overlays/overlay_screen.h"
#include "host/overlays/region_selection.h"
#include "host/overlays/screen_repaints.h"

namespace host {
namespace {

const QColor kDim(0, 0, 0, 64);                 // black at 0.25
const QColor kSelectionFill(255, 255, 255, 38);  // white at 0.15
const QColor kSelectionEdge(255, 255, 255, 230); // white at 0.9
constexpr double kSelectionEdgeWidth = 2;

}  // namespace

// The sheet and its drag surface in one window over a whole screen. It shows a still of
// the screen taken as it is made, dimmed, rather than relying on a compositor for a
// translucent window: without one, a translucent sheet would turn the screen black.
class RegionSelectView final : public QWidget {
 public:
  RegionSelectView(QScreen& screen, std::function<void(std::optional<QRectF>)> onDone)
      : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
        onDone_(std::move(onDone)),
        still_(screen.grabWindow(0)) {
    setCursor(Qt::CrossCursor);
    setGeometry(screen.geometry());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawPixmap(rect(), still_);
    painter.fillRect(rect(), kDim);
    const std::optional<QRectF> selected = selection_.rect();
    if (!selected) return;
    painter.fillRect(*selected, kSelectionFill);
    painter.setPen(QPen(kSelectionEdge, kSelectionEdgeWidth));
    painter.drawRect(*selected);
  }

  // Only the left button drags; the others are ignored.
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    selection_.begin(event->position());
    update();
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    selection_.drag(event->position());
    update();
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) done(selection_.end());
  }

  // Only Escape means anything here; no key goes on to other handlers.
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape) done(std::nullopt);
  }

 private:
  void done(const std::optional<QRectF>& rect) {
    update();
    if (onDone_) std::exchange(onDone_, nullptr)(rect);
  }

  std::function<void(std::optional<QRectF>)> onDone_;  // run at most once
  QPixmap still_;
  RegionSelection selection_;
};

PickerDisplay monitorOf(const QScreen& screen) {
  try {
    const ShareableContent content = queryShareableContent();
    // The toolkit keeps a screen's corner where the X server has it and scales its size.
    const QRect logical = screen.geometry();
    const QSize size = (QSizeF(logical.size()) * screen.devicePixelRatio()).toSize();
    const PixelRect frame{logical.x(), logical.y(), size.width(), size.height()};
    for (const ShareableDisplay& display : content.displays) {
      if (QString::fromStdString(display.name) == screen.name()) {
        return {display.id, content.pointPixelScale};
      }
    }
    for (const ShareableDisplay& display : content.displays) {
      if (display.frame == frame) return {display.id, content.pointPixelScale};
    }
    return {0, content.pointPixelScale};
  } catch (const std::exception& failure) {
    // The answer still names the rectangle; the recorder then refuses the unknown display.
    base::debugLog(std::string("region picker: no display list: ") + failure.what());
  }
  return {};
}

ScreenRegionPicker::ScreenRegionPicker(std::shared_ptr<ScreenRepaints> repaints,
                                       PickerDisplayLookup displayOf)
    : repaints_(std::move(repaints)), displayOf_(std::move(displayOf)) {}

ScreenRegionPicker::~ScreenRegionPicker() { delete sheet_.data(); }

void ScreenRegionPicker::pick(std::function<void(std::optional<PickedRegion>)> completion) {
  if (completion_) return completion(std::nullopt);
  if (mainScreen() == nullptr) return completion(std::nullopt);
  completion_ = std::move(completion);
  repaints_->whenRepainted(lifetime_, [this] { showSheet(); });
}

void ScreenRegionPicker::showSheet() {
  QScreen* screen = mainScreen();
  if (screen == nullptr) return finish(std::nullopt, 0, 1);
  const PickerDisplay display = displayOf_(*screen);
  // The sheet counts in the toolkit's device-independent pixels and the answer in the
  // desktop's points: the same, unless the toolkit was told another scale than the desktop.
  const double pointsPerUnit = screen->devicePixelRatio() / display.pointPixelScale;
  sheet_ = new RegionSelectView(
      *screen, [this, display, pointsPerUnit](std::optional<QRectF> rect) {
        finish(rect, display.id, pointsPerUnit);
      });
  sheet_->showFullScreen();
  sheet_->raise();
  sheet_->activateWindow();
}

QWidget* ScreenRegionPicker::sheet() const { return sheet_.data(); }

void ScreenRegionPicker::finish(const std::optional<QRectF>& rect, std::int64_t displayId,
                                double pointsPerUnit) {
  if (sheet_) {
    // The sheet's own event ends the pick, so it goes once that event is done.
    sheet_->hide();
    sheet_->deleteLater();
    sheet_ = nullptr;
  }
  std::optional<QRectF> inPoints;
  if (rect) {
    inPoints = QRectF(rect->topLeft() * pointsPerUnit, rect->size() * pointsPerUnit);
  }
  repaints_->whenRepainted(lifetime_, [this, answer = pickedRegion(inPoints, displayId)] {
    if (completion_) std::exchange(completion_, nullptr)(answer);
  });
}

}  // namespace host
