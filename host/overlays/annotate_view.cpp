#include "host/overlays/annotate_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPathStroker>
#include <QScreen>
#include <QWindow>

#include "host/contract/capture_messages.h"
#include "host/desktop/pointer_routes.h"

namespace host {
namespace {

const QColor kStrokeColour = QColor::fromRgbF(0.86f, 0.28f, 0.22f, 1.0f);
constexpr double kStrokeWidth = 4;
const QColor kSheetColour(0, 0, 0, 5);         // black at 0.02: nearly invisible
const QColor kHintColour(255, 255, 255, 204);  // white at 0.8
constexpr int kHintFontSize = 13;
constexpr double kHintInset = 20;  // from the bottom left corner

QPen strokePen() {
  return QPen(kStrokeColour, kStrokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QFont hintFont() {
  QFont font = QApplication::font();
  font.setPixelSize(kHintFontSize);
  font.setWeight(QFont::DemiBold);
  return font;
}

QString hintText() {
  return QString::fromUtf8(messages::kAnnotateHint.data(), qsizetype(messages::kAnnotateHint.size()));
}

// The hint's baseline: its text box sits 20 points in from the bottom left corner.
QPointF hintOrigin(const QSize& sheet) {
  const QFontMetricsF metrics(hintFont());
  return QPointF(kHintInset, sheet.height() - kHintInset - metrics.descent());
}

// The whole pixels a stroke covers: where the sheet is shaped, they are the stroke. Smoothed
// edge pixels would blend with the sheet's black, not with what lies below.
QRegion strokeShape(const AnnotateStroke& stroke) {
  const QPainterPath line = strokePath(stroke);
  if (line.isEmpty()) return {};
  const QPainterPathStroker stroker(strokePen());
  QRegion shape;
  for (const QPolygonF& polygon : stroker.createStroke(line).toFillPolygons()) {
    shape += QRegion(polygon.toPolygon(), Qt::WindingFill);
  }
  return shape;
}

}  // namespace

// Past the window manager: it would frame the sheet in a window of its own that takes the
// clicks the sheet lets through to the program's other windows. Unmanaged, the sheet stands
// above every managed window.
AnnotateView::AnnotateView(QScreen& screen, SheetLook look, std::function<void()> onEscape)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint),
      look_(look),
      onEscape_(std::move(onEscape)) {
  setGeometry(screen.geometry());
  setFocusPolicy(Qt::StrongFocus);
  if (look_ == SheetLook::translucent) {
    setAttribute(Qt::WA_TranslucentBackground);
  } else {
    // Shaped before it is first shown, so the screen never flashes black.
    setMask(hintRegion());
  }
}

AnnotateView::~AnnotateView() = default;

void AnnotateView::paintEvent(QPaintEvent*) {
  // The pointer can only be held once the window is on screen, which its first paint
  // tells; without the hold, clicks would reach the other programs' windows below.
  if (!pointerHeld_) pointerHeld_ = holdPointer(*this);
  QPainter painter(this);
  if (look_ == SheetLook::translucent) {
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), kSheetColour);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(strokePen());
    for (const AnnotateStroke& stroke : strokes_) painter.drawPath(strokePath(stroke));
    if (current_) painter.drawPath(strokePath(*current_));
  } else {
    // The shape shows the strokes' pixels and the hint's box; black is seen only in that box.
    painter.fillRect(rect(), Qt::black);
    painter.setClipRegion(strokesShape_);
    painter.fillRect(rect(), kStrokeColour);
    painter.setClipping(false);
  }
  painter.setPen(kHintColour);
  painter.setFont(hintFont());
  painter.drawText(hintOrigin(size()), hintText());
}

// Only the left button draws.
void AnnotateView::mousePressEvent(QMouseEvent* event) {
  // A click on the sheet gives it back the keys another window of the program took; Qt
  // does not activate a window the window manager does not know.
  if (!isActiveWindow()) activateWindow();
  if (event->button() != Qt::LeftButton) return;
  current_ = AnnotateStroke{tool_, {event->position()}};
  drawingChanged();
}

void AnnotateView::mouseMoveEvent(QMouseEvent* event) {
  if (!current_) return;
  current_->points.push_back(event->position());
  drawingChanged();
}

void AnnotateView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // A click without a drag leaves nothing.
  if (current_ && current_->points.size() >= 2) {
    if (look_ == SheetLook::shaped) finishedShape_ += strokeShape(*current_);
    strokes_.push_back(std::move(*current_));
  }
  current_.reset();
  drawingChanged();
}

void AnnotateView::keyPressEvent(QKeyEvent* event) {
  const QString key = event->text().toLower();
  if (key == QLatin1String("p")) {
    tool_ = AnnotateTool::pen;
  } else if (key == QLatin1String("a")) {
    tool_ = AnnotateTool::arrow;
  } else if (key == QLatin1String("c")) {
    strokes_.clear();
    finishedShape_ = QRegion();
    drawingChanged();
  } else if (event->key() == Qt::Key_Escape) {
    if (onEscape_) std::exchange(onEscape_, nullptr)();
  } else {
    QWidget::keyPressEvent(event);
  }
}

void AnnotateView::showEvent(QShowEvent*) {
  // The held pointer, not the window, brings the sheet its clicks (see paintEvent), so
  // clicks on the program's own windows below it, the palette's stop among them, still
  // reach those.
  letPointerThrough(*this);
}

void AnnotateView::hideEvent(QHideEvent*) {
  if (pointerHeld_) releasePointer();
  pointerHeld_ = false;
}

void AnnotateView::drawingChanged() {
  if (look_ == SheetLook::shaped) {
    strokesShape_ = finishedShape_;
    if (current_) strokesShape_ += strokeShape(*current_);
    setMask(strokesShape_ + hintRegion());
  }
  update();
}

// The hint's box rather than its glyphs: where the sheet is shaped, the hint then reads
// as white on a small black box, whatever lies below.
QRegion AnnotateView::hintRegion() const {
  QPainterPath glyphs;
  glyphs.addText(hintOrigin(size()), hintFont(), hintText());
  return QRegion(glyphs.boundingRect().toAlignedRect());
}

}  // namespace host
