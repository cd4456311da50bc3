#pragma once

#include <QPixmap>
#include <QVariantAnimation>
#include <QWidget>

namespace ui {

// The change from one theme to another as a person sees it: a picture of `window` as it
// looks now, laid over it and fading out linearly over 200 ms while the window beneath
// already shows the new theme. For flat colours that is each colour moving linearly from the
// old to the new. Takes no input; goes when it has faded. Main thread only.
class ThemeCrossFade final : public QWidget {
 public:
  static constexpr int kDurationMs = 200;

  // Pictures `window` now; install the new theme after this.
  static ThemeCrossFade* over(QWidget& window);

  QVariantAnimation& fade() { return fade_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  explicit ThemeCrossFade(QWidget& window);

  QPixmap before_;
  QVariantAnimation fade_;
};

}  // namespace ui
