#pragma once

#include <functional>
#include <optional>

#include <QWidget>

class QLabel;

namespace ui {

class ToggleSwitch;

// A labelled switch row: the label (13.5 px, on-surface) with an optional subtitle (11.5 px,
// on-surface-variant) under it, and a switch at 0.78 of its size on the right edge, 5 px of
// padding above and below. Controlled like the switch: it shows `value`, and a click calls
// `onChanged` with the opposite value. Without `onChanged` the label takes the outline
// colour and the switch is disabled. The switch is named after the label for screen readers.
class ToggleRow : public QWidget {
 public:
  ToggleRow(const QString& label, std::optional<QString> subtitle, bool value,
            std::function<void(bool)> onChanged, QWidget* parent = nullptr);

  void setLabel(const QString& label);
  void setSubtitle(std::optional<QString> subtitle);
  void setValue(bool value);
  void setOnChanged(std::function<void(bool)> onChanged);

  bool value() const;
  ToggleSwitch& toggle() const { return *switch_; }
  QLabel& labelText() const { return *label_; }
  QLabel& subtitleText() const { return *subtitle_; }

 protected:
  void changeEvent(QEvent* event) override;
  // Styles the labels again whenever the application's style sheet polishes them anew
  // (as it does when the row moves to another parent), which puts back the font and
  // colours they had at their first polish.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildLayout();
  void applyTheme();

  QLabel* label_;
  QLabel* subtitle_;
  ToggleSwitch* switch_;
};

}  // namespace ui
