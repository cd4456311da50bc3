#include "ui/app/brevanta_app.h"

#include <utility>

#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/startup.h"
#include "ui/app/first_paint_log.h"
#include "ui/app/navigation.h"
#include "ui/app/navigator.h"
#include "ui/app/theme_follower.h"
#include "ui/kit/appearance.h"
#include "ui/kit/focus_ring.h"
#include "ui/kit/return_presses_buttons.h"
#include "ui/l10n/app_localizations.h"
#include "ui/palette/recorder_palette.h"

namespace ui {

BrevantaApp::BrevantaApp(std::unique_ptr<core::AppCore> app, QWidget* parent)
    : QWidget(parent), app_(std::move(app)) {
  installTheme(brevantaTheme(systemBrightness()));
  theme_ = std::make_unique<ThemeFollower>(*this, QDBusConnection::sessionBus());
  installAppLocalizations(systemAppLocalizations());
  window()->setWindowTitle(l10n().appTitle());
  new ReturnPressesButtons(this);
  new FocusRing(this);
  buildLayout();
  logFirstPaint(*this, "start-up: the window is painted");
}

BrevantaApp::~BrevantaApp() {
  // The pages go first, while the stores they show still exist.
  delete stack_;
}

void BrevantaApp::buildLayout() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  stack_ = new QStackedWidget(this);
  layout->addWidget(stack_);
  navigator_ = std::make_unique<Navigator>(*stack_);
  navigation_ = std::make_unique<Navigation>(*app_, *navigator_);
  navigator_->setHome(new RecorderPalette(app_->recorder(), *navigation_, stack_));
}

}  // namespace ui
