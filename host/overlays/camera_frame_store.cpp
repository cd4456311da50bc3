/*
 * Converts the camera bubble's frame between Qt's top-left coordinates and the saved bottom-left
 * text, and picks the frame to open with. BubbleScreens snapshots the screen geometry.
 * initialCameraFrame parses the saved text against the primary display. It falls back to the
 * default when the text is unreadable or too narrow, and pulls the frame into the usable area when
 * it touches no screen. CameraFrameStore reads and writes that text through QSettings under a
 * single key.
 */
#include "host/overlays/camera_frame_store.h"

#include <algorithm>

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>

namespace host {
namespace {

// The fallback when no screen is known.
const QRect kFallbackScreen(0, 0, 1440, 900);

// The y of a frame's bottom edge above the primary display's bottom edge; the flip is its
// own inverse given the frame's height.
int flippedY(const QRect& frame, const QRect& primary) {
  // Example: with the primary at y 0 and height 900, a frame at y 656 with height 220 has its
  // bottom edge at 876, so the saved y is 24.
  return (primary.y() + primary.height()) - (frame.y() + frame.height());
}

bool onSomeScreen(const QRect& frame, const QList<QRect>& screens) {
  return std::any_of(screens.begin(), screens.end(),
                     [&](const QRect& screen) { return screen.intersects(frame); });
}

QRect movedInto(QRect frame, const QRect& area) {
  // Each edge is clamped so the frame fits the area. The max keeps the range valid when the frame
  // is larger than the area, which pins it to the area's left or top.
  frame.moveLeft(std::clamp(frame.x(), area.x(), std::max(area.x(), area.right() + 1 - frame.width())));
  frame.moveTop(std::clamp(frame.y(), area.y(), std::max(area.y(), area.bottom() + 1 - frame.height())));
  return frame;
}

}  // namespace

BubbleScreens BubbleScreens::current() {
  QScreen* primary = QGuiApplication::primaryScreen();
  if (primary == nullptr) return {kFallbackScreen, kFallbackScreen, {kFallbackScreen}};
  BubbleScreens screens{primary->geometry(), primary->availableGeometry(), {}};
  for (QScreen* screen : QGuiApplication::screens()) screens.all.push_back(screen->geometry());
  return screens;
}

QString cameraFrameText(const QRect& frame, const QRect& primary) {
  return QStringLiteral("{{%1, %2}, {%3, %4}}")
      .arg(frame.x() - primary.x())
      .arg(flippedY(frame, primary))
      .arg(frame.width())
      .arg(frame.height());
}

std::optional<QRect> cameraFrameFromText(const QString& text, const QRect& primary) {
  // Takes the first four numbers in order, whatever separates them, including signs, decimals and
  // exponents; any later numbers are ignored.
  static const QRegularExpression number(QStringLiteral("[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?"));
  QList<double> values;
  for (auto match = number.globalMatch(text); match.hasNext() && values.size() < 4;) {
    values.push_back(match.next().captured().toDouble());
  }
  if (values.size() < 4) return std::nullopt;
  QRect frame(0, 0, qRound(values[2]), qRound(values[3]));
  frame.moveLeft(primary.x() + qRound(values[0]));
  // Flipping back: the bottom edge lies values[1] above the primary display's bottom.
  frame.moveTop(primary.y() + primary.height() - qRound(values[1]) - frame.height());
  return frame;
}

QRect defaultCameraFrame(const QRect& available) {
  // Example: for a usable area at 0,0 of 1440 × 900, x = 1440 − 220 − 24 = 1196 and y = 900 − 220
  // − 24 = 656.
  return QRect(available.x() + available.width() - kBubbleDefaultSide - kBubbleDefaultInset,
               available.y() + available.height() - kBubbleDefaultSide - kBubbleDefaultInset,
               kBubbleDefaultSide, kBubbleDefaultSide);
}

QRect initialCameraFrame(const std::optional<QString>& saved, const BubbleScreens& screens) {
  const QRect fallback = defaultCameraFrame(screens.available);
  if (!saved) return fallback;
  const std::optional<QRect> frame = cameraFrameFromText(*saved, screens.primary);
  if (!frame || frame->width() < kBubbleMinimumSavedWidth) return fallback;
  // A frame that touches any screen, even partly, is kept as it is.
  if (onSomeScreen(*frame, screens.all)) return *frame;
  return movedInto(*frame, screens.available);
}

CameraFrameStore::CameraFrameStore() : CameraFrameStore(std::make_unique<QSettings>()) {}

CameraFrameStore::CameraFrameStore(std::unique_ptr<QSettings> settings)
    : settings_(std::move(settings)) {}

CameraFrameStore::~CameraFrameStore() = default;

QRect CameraFrameStore::load(const BubbleScreens& screens) const {
  const QVariant saved = settings_->value(QString::fromLatin1(kKey));
  // A missing setting gives an invalid QVariant, which becomes no saved text and so the default
  // frame.
  return initialCameraFrame(saved.isValid() ? std::optional(saved.toString()) : std::nullopt,
                            screens);
}

void CameraFrameStore::save(const QRect& frame, const BubbleScreens& screens) {
  settings_->setValue(QString::fromLatin1(kKey), cameraFrameText(frame, screens.primary));
}

}  // namespace host
