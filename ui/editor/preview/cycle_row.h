#pragma once

#include <cstdint>
#include <span>

#include <QAbstractButton>
#include <QString>

namespace ui::editor::detail {

inline constexpr std::int64_t kPaddingCycle[] = {0, 16, 32, 64};
inline constexpr std::int64_t kCornerCycle[] = {0, 6, 12, 20};

// The entry after `value` in `cycle`, wrapping from the last to the first; the first entry
// for a value that is not in the cycle. `cycle` must not be empty.
std::int64_t nextInCycle(std::int64_t value, std::span<const std::int64_t> cycle);

// A value row of the look panel: the label at the start, the value at the end, a hairline
// below; the whole row is one button (its owner connects `clicked`). The accessible name is
// the label, the description the value.
class CycleRow final : public QAbstractButton {
 public:
  CycleRow(const QString& label, QWidget* parent);

  void setValue(const QString& value);
  QString value() const { return value_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString value_;
};

}  // namespace ui::editor::detail
