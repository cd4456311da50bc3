#pragma once

#include <functional>

#include <QAbstractButton>
#include <QVariantAnimation>

namespace ui {

// A Material switch (52 × 32 px track at scale 1) painted by the current theme: a white thumb
// that grows when on, the primary track when on and the faint outline-variant track when off.
// Disabled, the track fades when on and the thumb turns faint ink when off, so the switch
// stays legible.
// Controlled: a click asks `onChanged` for the opposite value and shows it only once the owner
// calls setValue. Without `onChanged` the switch is disabled. Assistive technology sees a
// check box, checked while on, named by the owner, and hears each change of value.
class ToggleSwitch : public QAbstractButton {
 public:
  explicit ToggleSwitch(QWidget* parent = nullptr);

  void setValue(bool value);
  bool value() const { return value_; }
  void setOnChanged(std::function<void(bool)> onChanged);
  // Draws the whole switch at `scale` of its size (0.78 in labelled rows).
  void setScale(qreal scale);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  QColor trackColour() const;
  QColor thumbColour() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool value_ = false;
  std::function<void(bool)> onChanged_;
  qreal scale_ = 1;
  // 0 = off, 1 = on; animates the thumb between them.
  QVariantAnimation position_;
};

}  // namespace ui
