#pragma once

#include <memory>

#include <QWidget>

namespace core {
class StoryboardStore;
}

namespace ui::editor::detail {

// The editor's foot: the legends of the main keys, wrapping onto more rows when narrow, and
// the save note of `store`'s take, which gives way first.
class StatusBar : public QWidget {
 public:
  explicit StatusBar(std::shared_ptr<core::StoryboardStore> store, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void buildLayout(std::shared_ptr<core::StoryboardStore> store);
};

}  // namespace ui::editor::detail
