// The program entry: one running instance, its main window with the application library,
// and the application's event loop.
#include <QApplication>
#include <QMessageBox>

#include "engine/allocator.h"
#include "host/app/app_shell.h"
#include "host/app/main_window.h"
#include "host/app/single_instance.h"
#include "host/app/system_services.h"

int main(int argc, char** argv) {
  engine::mapLargeBlocksApart();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Brevanta"));

  // Declared before the window, so the claim is given up only after the window, its
  // bridges and their grabs are gone.
  auto instance = host::SingleInstance::claim(host::SingleInstance::defaultFolder(),
                                              host::launchHandover());
  if (!instance) return 0;

  host::MainWindow window(host::makeSystemCaptureServices(), host::systemPlayerEndpoint());
  if (const std::string failure = window.startApplication(); !failure.empty()) {
    QMessageBox::critical(nullptr, QStringLiteral("Brevanta"), QString::fromStdString(failure));
    return 1;
  }
  host::AppShell shell(*instance);
  return QApplication::exec();
}
