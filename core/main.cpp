// The application library's entry point: called by the engine with its context.
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "engine/engine.h"

BREVANTA_APP_EXPORT void brevantaAppMain(const engine::AppContext* context) {
  auto* layout = new QVBoxLayout(context->content);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* placeholder = new QLabel(QStringLiteral("Brevanta"), context->content);
  placeholder->setAlignment(Qt::AlignCenter);
  layout->addWidget(placeholder);
}
