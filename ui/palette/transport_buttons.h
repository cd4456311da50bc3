#pragma once

#include <QAbstractButton>

// The palette's round record and stop buttons.
namespace ui::palette::detail {

// A 72 × 72 button: a 4-point ring in the primary colour around a centred mark, pressable
// only inside the circle. Dimmed while disabled.
class RingButton : public QAbstractButton {
 public:
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  explicit RingButton(QWidget* parent);

  // The mark inside the ring, centred in `bounds`, filled with the primary colour by the
  // caller's painter.
  virtual void paintMark(QPainter& painter, const QRectF& bounds) const = 0;

  bool hitButton(const QPoint& position) const override;
  void paintEvent(QPaintEvent* event) override;
};

// Starts a recording: a 52 × 52 disc inside the ring.
class RecordButton final : public RingButton {
 public:
  explicit RecordButton(QWidget* parent = nullptr);

 private:
  void paintMark(QPainter& painter, const QRectF& bounds) const override;
};

// Stops the recording: a 28 × 28 square with 4-point corners inside the ring.
class StopButton final : public RingButton {
 public:
  explicit StopButton(QWidget* parent = nullptr);

 private:
  void paintMark(QPainter& painter, const QRectF& bounds) const override;
};

}  // namespace ui::palette::detail
