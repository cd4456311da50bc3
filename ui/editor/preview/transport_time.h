#pragma once

#include <QString>
#include <QWidget>

namespace ui::editor::detail {

// The transport's time in two runs, without spaces: the playhead in ink, then "/" and the
// length of the cut in the faint ink. Screen readers read the whole text.
class TransportTime final : public QWidget {
 public:
  explicit TransportTime(QWidget* parent = nullptr);

  void setTimes(const QString& playhead, const QString& length);
  QString text() const { return playhead_ + QStringLiteral("/") + length_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString playhead_;
  QString length_;
};

}  // namespace ui::editor::detail
