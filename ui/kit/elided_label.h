#pragma once

#include <QLabel>

namespace ui {

// A one-line label of plain text that cuts its text with "…" where it is narrower than the
// text, and may shrink to nothing. Screen readers get the whole text.
class ElidedLabel : public QLabel {
 public:
  explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);

  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace ui
