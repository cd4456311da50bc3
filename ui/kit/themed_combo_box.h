#pragma once

#include <QComboBox>

namespace ui {

// A drop-down in the theme rather than the platform's: the chosen entry in the buttons' text
// on a 1-pixel outline of the line colour with the buttons' corners, an arrow in the muted
// colour and the state layer under the pointer (the application's focus ring marks the
// keyboard focus); its list on the theme's surface, the chosen entry on the secondary
// container. Keys and screen readers work as for any combo box. Main thread only.
class ThemedComboBox final : public QComboBox {
 public:
  explicit ThemedComboBox(QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QFont labelFont() const;
  void styleList();
};

}  // namespace ui
