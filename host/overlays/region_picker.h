#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QRectF>

#include "host/contract/capture_services.h"

class QScreen;

// The region picker: a full-screen sheet over the main screen, dimmed, with a crosshair,
// on which the user drags the rectangle to record. Main thread only.
namespace host {

class RegionSelectView;
class ScreenRepaints;

// What the picker needs of the display a screen shows.
struct PickerDisplay {
  std::int64_t id = 0;  // as the source listing reports it; 0 when it has none
  double pointPixelScale = 1;  // the desktop's pixels a point
};
using PickerDisplayLookup = std::function<PickerDisplay(const QScreen&)>;

// The X monitor that `screen` shows, matched by name, else by frame.
PickerDisplay monitorOf(const QScreen& screen);

// The sheet shows a still of the screen taken once what our windows left (the source
// picker just closed) has been drawn again, and a pick is answered once the sheet is gone
// the same way, so that a still of the region taken then shows the region itself.
class ScreenRegionPicker final : public RegionPicker {
 public:
  explicit ScreenRegionPicker(std::shared_ptr<ScreenRepaints> repaints,
                              PickerDisplayLookup displayOf = monitorOf);
  ~ScreenRegionPicker() override;

  void pick(std::function<void(std::optional<PickedRegion>)> completion) override;

  // The sheet of the pick under way, none between picks and while it waits for the screen.
  QWidget* sheet() const;

 private:
  void showSheet();
  void finish(const std::optional<QRectF>& rect, std::int64_t displayId, double pointsPerUnit);

  std::shared_ptr<ScreenRepaints> repaints_;
  PickerDisplayLookup displayOf_;
  // Set from the request to the answer: a pick is under way.
  std::function<void(std::optional<PickedRegion>)> completion_;
  // Owned: deleted when the pick ends (later, as its own event may be the end).
  QPointer<RegionSelectView> sheet_;
  QObject lifetime_;  // what waits for the screen is dropped with the picker
};

}  // namespace host
