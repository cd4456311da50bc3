// The application library's entry point: called by the engine with its context.
#include <memory>

#include <QVBoxLayout>
#include <QWidget>

#include "core/startup.h"
#include "engine/engine.h"
#include "ui/app/brevanta_app.h"

BREVANTA_APP_EXPORT void brevantaAppMain(const engine::AppContext* context) {
  // The host has made the Qt application already; the widgets are ready to use. The host
  // deletes the content, and with it the root and the core, before the engine.
  auto* layout = new QVBoxLayout(context->content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new ui::BrevantaApp(
      std::make_unique<core::AppCore>(*context->messenger, *context->views), context->content));
}
