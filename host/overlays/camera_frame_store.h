#pragma once

#include <memory>
#include <optional>

#include <QList>
#include <QRect>
#include <QString>

class QSettings;

// Where the camera bubble stands: its saved frame, kept across launches under the setting
// "brevanta.cameraFrame" as the rectangle text "{{x, y}, {w, h}}" in points whose origin is
// the bottom left of the primary display, y growing upwards. Frames handed in and out here
// are Qt's: global points, origin top left, y growing downwards.
namespace host {

inline constexpr int kBubbleDefaultSide = 220;     // points
inline constexpr int kBubbleDefaultInset = 24;     // from the usable area's bottom right
inline constexpr int kBubbleMinimumSavedWidth = 100;  // narrower saved frames are ignored

// The screens the frame is placed against, in global points.
struct BubbleScreens {
  QRect primary;      // the primary display, the saved text's point of origin
  QRect available;    // the usable area of the main screen (without panels)
  QList<QRect> all;   // every screen

  // The screens as Qt sees them now; a 1440 × 900 screen at the origin when there is none.
  static BubbleScreens current();
};

// The rectangle text of `frame`, and back; nothing for a text without four numbers.
QString cameraFrameText(const QRect& frame, const QRect& primary);
std::optional<QRect> cameraFrameFromText(const QString& text, const QRect& primary);

// 220 × 220, 24 points in from the bottom right of the usable area.
QRect defaultCameraFrame(const QRect& available);

// The frame to open with: the saved one when it is at least 100 wide, else the default; a
// saved frame that lies on no screen is moved into the usable area, so the bubble cannot
// open out of sight.
QRect initialCameraFrame(const std::optional<QString>& saved, const BubbleScreens& screens);

// Reads and writes the saved frame. Main thread only.
class CameraFrameStore {
 public:
  static constexpr const char* kKey = "brevanta.cameraFrame";

  // The program's own settings.
  CameraFrameStore();
  // Other settings, for tests.
  explicit CameraFrameStore(std::unique_ptr<QSettings> settings);
  ~CameraFrameStore();

  QRect load(const BubbleScreens& screens) const;
  void save(const QRect& frame, const BubbleScreens& screens);

 private:
  std::unique_ptr<QSettings> settings_;
};

}  // namespace host
