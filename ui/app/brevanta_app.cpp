#include "ui/app/brevanta_app.h"

#include <utility>

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/startup.h"
#include "ui/app/navigation.h"
#include "ui/app/navigator.h"
#include "ui/kit/appearance.h"
#include "ui/l10n/app_localizations.h"

namespace ui {

BrevantaApp::BrevantaApp(std::unique_ptr<core::AppCore> app, QWidget* parent)
    : QWidget(parent), app_(std::move(app)) {
  installTheme(brevantaTheme(systemBrightness()));
  installAppLocalizations(systemAppLocalizations());
  buildLayout();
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
  // Stands in for the recorder palette until it is built.
  auto* home = new QLabel(l10n().appTitle(), stack_);
  home->setAlignment(Qt::AlignCenter);
  navigator_->setHome(home);
}

}  // namespace ui
