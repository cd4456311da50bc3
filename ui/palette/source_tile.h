#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <QAbstractButton>
#include <QPixmap>

namespace core {
class RecorderStore;
struct CaptureSource;
}  // namespace core

namespace ui::palette::detail {

// The selected source: its thumbnail in a 16:9 area ("No source" when none is selected)
// over a line with its kind's icon, its label and "Change". A click lists the sources
// anew and opens the source picker. Main thread only.
class SourceTile final : public QAbstractButton {
 public:
  explicit SourceTile(std::shared_ptr<core::RecorderStore> store, QWidget* parent = nullptr);

  // Follows the store's selection; another source shows the placeholder until its
  // thumbnail comes.
  void sync();

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // The thumbnail shown; null while none has come.
  const QPixmap& picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void openPicker();
  void fetchThumbnail(const core::CaptureSource& source);
  int lineHeight() const;

  std::shared_ptr<core::RecorderStore> store_;
  // Kind and id of the source whose thumbnail is shown or on its way.
  std::optional<std::pair<std::string, std::int64_t>> shownSource_;
  QPixmap picture_;
  // Counts the requests, so only the latest answer is shown.
  std::uint64_t generation_ = 0;
};

}  // namespace ui::palette::detail
