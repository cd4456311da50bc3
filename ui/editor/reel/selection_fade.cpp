/*
 * Keeps the current and previous selected ids with the amounts each fade started from, and derives
 * every amount from one QVariantAnimation running from 0 to 1. Each value change runs onFrame
 * through guarded.
 */
#include "ui/editor/reel/selection_fade.h"

#include <utility>

#include "ui/kit/guarded.h"

namespace ui::editor::detail {

namespace {

constexpr int kFadeMs = 120;

}  // namespace

SelectionFade::SelectionFade(std::function<void()> onFrame) {
  animation_.setDuration(kFadeMs);
  animation_.setStartValue(0.0);
  animation_.setEndValue(1.0);
  QObject::connect(&animation_, &QVariantAnimation::valueChanged, &animation_,
                   guarded([onFrame = std::move(onFrame)](const QVariant&) { onFrame(); },
                           "selection fade"));
}

double SelectionFade::progress() const {
  // Outside a running fade, progress reads as 1, so amounts rest at their end values.
  return animation_.state() == QAbstractAnimation::Running ? animation_.currentValue().toDouble()
                                                           : 1.0;
}

double SelectionFade::amount(const std::string& id) const {
  const double t = progress();
  // Example: currentFrom_ 0.4 at progress 0.5 gives 0.4 + 0.6 × 0.5 = 0.7.
  if (current_ == id) return currentFrom_ + (1 - currentFrom_) * t;
  if (previous_ == id) return previousFrom_ * (1 - t);
  return 0;
}

void SelectionFade::setSelected(const std::optional<std::string>& id) {
  if (!initialised_) {
    initialised_ = true;
    current_ = id;
    return;
  }
  if (id == current_) return;
  // Both start amounts are read before current_ changes, so they are the values showing at that
  // moment. A segment that was still fading out drops out of both slots and reads 0 at once.
  const double newFrom = id ? amount(*id) : 0;
  const double oldFrom = current_ ? amount(*current_) : 0;
  previous_ = std::exchange(current_, id);
  currentFrom_ = newFrom;
  previousFrom_ = oldFrom;
  // Stopping first makes start() begin again from 0.
  animation_.stop();
  animation_.start();
}

}  // namespace ui::editor::detail
