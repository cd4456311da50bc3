#include "ui/app/first_paint_log.h"

#include <utility>

#include <QEvent>
#include <QWidget>

#include "base/log.h"

namespace ui {
namespace {

// Lives as a child of the widget it watches, until that widget's first paint.
class FirstPaintLog final : public QObject {
 public:
  FirstPaintLog(QWidget& widget, std::string line) : QObject(&widget), line_(std::move(line)) {
    widget.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      watched->removeEventFilter(this);
      base::debugLog(line_);
      deleteLater();
    }
    return false;
  }

 private:
  std::string line_;
};

}  // namespace

void logFirstPaint(QWidget& widget, std::string line) {
  new FirstPaintLog(widget, std::move(line));
}

}  // namespace ui
