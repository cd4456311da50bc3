#pragma once

#include <functional>

#include <QString>
#include <QWidget>

namespace ui {
class Paragraph;
}

namespace ui::editor::detail {

class UnderlineAction;

// One block of the suggestions: a heading, a line under it and a highlighted action, over a
// hairline. Without `onTap` the action is inert.
class SuggestionBlock final : public QWidget {
 public:
  SuggestionBlock(const QString& actionLabel, QWidget* parent);

  void setContent(const QString& heading, const QString& line, std::function<void()> onTap);

  QString heading() const;
  QString line() const;
  UnderlineAction& action() const { return *action_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Paragraph* heading_{};
  Paragraph* line_{};
  UnderlineAction* action_{};
};

}  // namespace ui::editor::detail
