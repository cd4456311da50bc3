#pragma once

#include <cstdint>

#include <QString>
#include <QWidget>

namespace ui::editor::detail {

// The playhead over the reel's body: a 1.5-wide accent line from the body's top to its
// bottom, and at its top a label with the playhead's time that rises 4 pixels above the
// body. It takes no pointer events. The widget covers just the line and the label, so
// moving it repaints only that much of the reel.
class Playhead final : public QWidget {
 public:
  explicit Playhead(QWidget* parent);

  // Places the line at `x` of the reel's body `body` (both in the parent's coordinates),
  // labelled with the time `ms`.
  void place(qreal x, const QRect& body, std::int64_t ms);

  // How far the label rises above the body.
  static constexpr int kRise = 4;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QSizeF labelSize() const;

  QString label_;
  qreal lineX_ = 0;   // in this widget
  qreal labelX_ = 0;  // in this widget
};

}  // namespace ui::editor::detail
