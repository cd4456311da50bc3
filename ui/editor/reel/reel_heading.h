#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace ui {
class ElidedLabel;
}

namespace ui::editor::detail {

// The reel's heading, one line on a common baseline with 9 pixels below: "THE REEL", the
// hint on trimming, cutting and reordering (cut short when narrow), and at the right end
// the store's transient status.
class ReelHeading final : public QWidget {
 public:
  explicit ReelHeading(QWidget* parent);

  void setStatus(const QString& status);
  QString status() const;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  // Fonts and colours from the current theme; the baselines lined up.
  void applyStyle();

  QLabel* title_;
  ElidedLabel* hint_;
  QLabel* status_;
};

}  // namespace ui::editor::detail
