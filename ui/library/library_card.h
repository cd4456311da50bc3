#pragma once

#include <cstdint>
#include <memory>

#include <QAbstractButton>
#include <QPixmap>

namespace core {
class CaptureChannel;
struct LibraryEntry;
}  // namespace core

namespace ui {
class ThemedIconButton;
}

namespace ui::library::detail {

// One take of the library: its first frame, its title, a play button that opens the media
// in the desktop's player, the published badge for a take exported as a file, and the meta
// line (length · how long ago · segments). Clicking it, or Space or Return on it, is its
// `clicked`. The grid hands cards from take to take as they scroll in and out of view, so a
// card's thumbnail answer is drawn only while the card still shows the media it was asked
// for. Main thread only.
class LibraryCard final : public QAbstractButton {
 public:
  // The width of the frame asked of the host, in pixels.
  static constexpr std::int64_t kThumbnailWidth = 320;

  LibraryCard(std::shared_ptr<core::CaptureChannel> capture, QWidget* parent = nullptr);

  // Shows `entry`, or nothing. A card that now shows another media file drops its picture
  // and any answer still on its way; requestThumbnail() asks for the new one.
  void setEntry(std::shared_ptr<const core::LibraryEntry> entry);
  const std::shared_ptr<const core::LibraryEntry>& entry() const { return entry_; }
  // Asks the host for the frame at 0 ms of the media shown, once per media file; until an
  // answer comes, and for good when it fails, the placeholder shows.
  void requestThumbnail();
  bool hasPicture() const { return !picture_.isNull(); }

  ThemedIconButton& playButton() const { return *play_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct Parts;
  Parts parts() const;

  const std::shared_ptr<core::CaptureChannel> capture_;
  std::shared_ptr<const core::LibraryEntry> entry_;
  QString meta_;
  QPixmap picture_;
  bool thumbnailRequested_ = false;
  // Counts the media files shown; an answer for an earlier one is dropped.
  std::uint64_t generation_ = 0;

  ThemedIconButton* play_{};
};

}  // namespace ui::library::detail
