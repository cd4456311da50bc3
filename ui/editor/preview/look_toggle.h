#pragma once

#include <functional>

#include <QAbstractButton>
#include <QVariantAnimation>
#include <QWidget>

class QLabel;

namespace ui::editor::detail {

// The small switch of the look panel: a 32 by 19 track, accent when on and a neutral grey
// when off, with a white knob at the matching end; colour and knob move in 120 ms. The
// first value is shown without moving. Checkable for screen readers; the check follows
// setValue, never a click (its owner connects `clicked`).
class LookSwitch final : public QAbstractButton {
 public:
  explicit LookSwitch(QWidget* parent);

  void setValue(bool value);
  bool value() const { return isChecked(); }
  // 0 off … 1 on, as painted now.
  qreal position() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void nextCheckState() override {}

 private:
  QVariantAnimation position_;
  bool valueShown_ = false;
};

// One labelled switch of the look panel: the label takes the free width and the switch sits
// at the end. Only the switch is pressable; a press calls `onChanged` with the opposite of
// the value. The switch's accessible name is the label.
class LookToggle final : public QWidget {
 public:
  LookToggle(const QString& label, std::function<void(bool)> onChanged, QWidget* parent);

  void setValue(bool value) { switch_->setValue(value); }
  LookSwitch& lookSwitch() const { return *switch_; }

 private:
  LookSwitch* switch_;
};

}  // namespace ui::editor::detail
