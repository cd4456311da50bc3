#pragma once

#include <functional>

#include <QTabBar>

namespace ui::editor::detail {

// The rail's two tabs, "Transcript" and "Suggestions", 16 pixels apart: each its label in
// the serif over a 1.5-pixel line, ink and accent while active, soft ink and no line
// otherwise; labels that do not fit are cut with an ellipsis. The active tab is the owner's
// to set: a press (or an arrow key) asks `onTab` for the suggestions (true) or the
// transcript (false) and shows the tab only once the owner sets it.
class RailTabs final : public QTabBar {
 public:
  explicit RailTabs(QWidget* parent);

  void setShowSuggestions(bool showSuggestions);
  // While the take is transcribed, the transcript's tab shows `note` in place of its name;
  // an empty note gives the name back.
  void setTranscriptionNote(const QString& note);
  void setOnTab(std::function<void(bool)> onTab) { onTab_ = std::move(onTab); }

 protected:
  QSize tabSizeHint(int index) const override;
  QSize minimumTabSizeHint(int index) const override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool showSuggestions_ = false;
  std::function<void(bool)> onTab_;
};

}  // namespace ui::editor::detail
