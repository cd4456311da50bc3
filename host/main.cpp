// The program entry: the application object and its main window, which embeds the engine
// and the application library.
#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>

#include "engine/engine.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Brevanta"));

  engine::Engine engine;
  QMainWindow window;
  window.setCentralWidget(engine.content());
  window.resize(420, 640);
  window.setMinimumSize(380, 540);

  if (auto failure = engine.run(); !failure.empty()) {
    QMessageBox::critical(nullptr, QStringLiteral("Brevanta"), QString::fromStdString(failure));
    return 1;
  }
  window.show();
  return QApplication::exec();
}
