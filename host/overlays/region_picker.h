#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QPointer>
#include <QRectF>

#include "host/contract/capture_services.h"

class QScreen;

// The region picker: a full-screen sheet over the main screen, dimmed, with a crosshair,
// on which the user drags the rectangle to record. Main thread only.
namespace host {

class RegionSelectView;

// What the picker needs of the display a screen shows.
struct PickerDisplay {
  std::int64_t id = 0;  // as the source listing reports it; 0 when it has none
  double pointPixelScale = 1;  // the desktop's pixels a point
};
using PickerDisplayLookup = std::function<PickerDisplay(const QScreen&)>;

// The X monitor that `screen` shows, matched by name, else by frame.
PickerDisplay monitorOf(const QScreen& screen);

class ScreenRegionPicker final : public RegionPicker {
 public:
  explicit ScreenRegionPicker(PickerDisplayLookup displayOf = monitorOf);
  ~ScreenRegionPicker() override;

  void pick(std::function<void(std::optional<PickedRegion>)> completion) override;

  // The sheet of the pick under way, none between picks.
  QWidget* sheet() const;

 private:
  void finish(const std::optional<QRectF>& rect, std::int64_t displayId, double pointsPerUnit);

  PickerDisplayLookup displayOf_;
  std::function<void(std::optional<PickedRegion>)> completion_;
  // Owned: deleted when the pick ends (later, as its own event may be the end).
  QPointer<RegionSelectView> sheet_;
};

}  // namespace host
