#pragma once

#include <functional>

#include <QAbstractButton>

namespace ui::editor::detail {

// The accent button that hands the cut off: "Hand off", or "Exporting…" while an export
// runs. Disabled it keeps its place in a paler fill and still shows the click cursor; a
// click then does nothing. The accessible name is the text.
class HandOffPill : public QAbstractButton {
 public:
  explicit HandOffPill(QWidget* parent = nullptr);

  void setLabel(const QString& label);
  // Empty: a click does nothing, also while enabled.
  void setOnTap(std::function<void()> onTap);

  // The fill it paints with now (for tests).
  QColor fillColour() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont labelFont() const;

  std::function<void()> onTap_;
};

}  // namespace ui::editor::detail
