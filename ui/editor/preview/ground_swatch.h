#pragma once

#include <optional>

#include <QAbstractButton>
#include <QColor>

namespace ui::editor::detail {

// One ground of the look panel, 32 by 24: filled with its colour (paper for no ground),
// with a 2-pixel accent border while it is the look's ground and a 1-pixel neutral one
// otherwise. Checkable for screen readers; the check follows setSelected, never a click.
class GroundSwatch final : public QAbstractButton {
 public:
  // `colour` is none for the swatch of no ground.
  GroundSwatch(std::optional<QColor> colour, const QString& name, QWidget* parent);

  void setSelected(bool selected);
  bool selected() const { return isChecked(); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  // A click asks the owner (through `clicked`) instead of checking itself.
  void nextCheckState() override {}

 private:
  std::optional<QColor> colour_;
};

}  // namespace ui::editor::detail
