#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QVariantAnimation>

namespace ui::editor::detail {

// How far each segment is drawn as selected, 0 … 1: the newly selected one fades in and the
// one before fades out over 120 ms, linearly. A change in the middle of a fade starts from
// the amounts reached. The first selection after construction is shown at once. Main
// thread only.
class SelectionFade {
 public:
  // `onFrame` runs on every step of a fade (a repaint of what shows the selection).
  explicit SelectionFade(std::function<void()> onFrame);

  void setSelected(const std::optional<std::string>& id);
  double amount(const std::string& id) const;

 private:
  double progress() const;

  QVariantAnimation animation_;
  bool initialised_ = false;
  std::optional<std::string> current_;
  std::optional<std::string> previous_;
  double currentFrom_ = 1;   // where the current one's fade started
  double previousFrom_ = 0;  // where the previous one's fade started
};

}  // namespace ui::editor::detail
