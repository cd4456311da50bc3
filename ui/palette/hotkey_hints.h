#pragma once

#include <QStringList>
#include <QWidget>

namespace ui::palette::detail {

// The global keys with what they do ("Super+Alt+R record" …), centred, wrapping between
// hints (never inside one) with 14 points between them. Its height follows its width.
class HotkeyHints final : public QWidget {
 public:
  explicit HotkeyHints(QWidget* parent = nullptr);

  const QStringList& hints() const { return hints_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // The hints of each line at `width`, in order.
  std::vector<QStringList> lines(int width) const;
  QFont font() const;

  QStringList hints_;
};

}  // namespace ui::palette::detail
