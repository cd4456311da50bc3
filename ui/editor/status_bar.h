#pragma once

#include <QWidget>

namespace ui::editor::detail {

// The editor's foot: the legends of the main keys, wrapping onto more rows when narrow, and
// the autosave note, which gives way first.
class StatusBar : public QWidget {
 public:
  explicit StatusBar(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void buildLayout();
};

}  // namespace ui::editor::detail
