#pragma once

#include <functional>

#include <QWidget>

namespace ui {
class ElidedLabel;
class ThemedButton;
}  // namespace ui

namespace ui::palette::detail {

// The take saved last: its file name, Cut (opens it in the editor) and Reveal (shows it in
// the file manager).
class SavedCard final : public QWidget {
 public:
  // `cut` runs when Cut is pressed.
  explicit SavedCard(std::function<void()> cut, QWidget* parent = nullptr);

  // The saved take's media path; the card shows its file name.
  void setMediaPath(const QString& path);
  const QString& mediaPath() const { return mediaPath_; }

  ThemedButton& cutButton() const { return *cut_; }
  ThemedButton& revealButton() const { return *reveal_; }
  ElidedLabel& fileName() const { return *fileName_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString mediaPath_;
  ElidedLabel* fileName_;
  ThemedButton* cut_;
  ThemedButton* reveal_;
};

}  // namespace ui::palette::detail
