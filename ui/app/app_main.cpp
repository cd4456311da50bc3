// The application library's entry point: called by the engine with its context.
#include <memory>
#include <utility>

#include <QLabel>
#include <QObject>
#include <QVBoxLayout>
#include <QWidget>

#include "core/startup.h"
#include "engine/engine.h"

namespace {

// Keeps the long-lived objects as long as the content widget, which the host deletes
// before the engine and the bridges they talk through.
class AppCoreHolder final : public QObject {
 public:
  AppCoreHolder(std::unique_ptr<core::AppCore> app, QObject* parent)
      : QObject(parent), app_(std::move(app)) {}

 private:
  std::unique_ptr<core::AppCore> app_;
};

// Stands in for the root widget until the interface's screens exist.
void showPlaceholder(QWidget* content) {
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* placeholder = new QLabel(QStringLiteral("Brevanta"), content);
  placeholder->setAlignment(Qt::AlignCenter);
  layout->addWidget(placeholder);
}

}  // namespace

BREVANTA_APP_EXPORT void brevantaAppMain(const engine::AppContext* context) {
  // The host has made the Qt application already; the widgets are ready to use.
  new AppCoreHolder(core::startAppCore(*context->messenger), context->content);
  showPlaceholder(context->content);
}
