#pragma once

#include <QObject>

namespace host {

class SingleInstance;

// The application's part in the program's life: brings the main window forward once
// launching has finished and whenever another launch asks for it. Holds no state of its
// own; the main window and the instance claim outlive it. Main thread only.
class AppShell : public QObject {
 public:
  explicit AppShell(SingleInstance& instance);

  // For every main window of the application, in the application's window order: centred
  // when its frame lies on no screen, then restored, raised and made active.
  static void showMainWindow();
};

}  // namespace host
