#pragma once

#include <functional>

#include <QWidget>

class QLabel;

namespace ui {
class IconGlyph;
class ThemedButton;
}  // namespace ui

namespace ui::palette::detail {

// One permission of the walkthrough: a green check and "granted", or an amber mark and a
// Grant button; a missing permission's whole row also grants when clicked.
class PermissionRow final : public QWidget {
 public:
  PermissionRow(const QString& label, std::function<void()> grant, QWidget* parent = nullptr);

  void setGranted(bool granted);
  bool granted() const { return granted_; }
  ThemedButton& grantButton() const { return *grantButton_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void applyGranted();

  std::function<void()> grant_;
  bool granted_ = false;
  IconGlyph* icon_;
  QLabel* label_;
  QLabel* grantedText_;
  ThemedButton* grantButton_;
};

}  // namespace ui::palette::detail
