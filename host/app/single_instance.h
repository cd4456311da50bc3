#pragma once

#include <memory>

#include <QObject>
#include <QString>

#include "host/contract/capture_services.h"

class QLocalServer;
class QLockFile;

namespace host {

// How this launch came about: by the user, or by "relaunch", whose new instance waits for
// the old one to end before it takes over.
enum class Handover { Immediate, AfterPredecessor };

// This process's claim to be the one running instance of the program: a lock file and a
// local server in the user's runtime folder. A later launch finds the lock taken, connects
// to the server (which asks this instance to show its window) and ends. Main thread only.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // $XDG_RUNTIME_DIR, or Qt's private fallback for it.
  static QString defaultFolder();

  // This process as the running instance; or null when another instance runs, which has
  // then been asked to show its window. With AfterPredecessor it first waits a while for
  // a running instance to end.
  static std::unique_ptr<SingleInstance> claim(const QString& folder, Handover handover);
  ~SingleInstance() override;

 signals:
  // Another launch asked for the main window.
  void showRequested();

 private:
  SingleInstance(std::unique_ptr<QLockFile> lock, std::unique_ptr<QLocalServer> server);

  // Destroyed in reverse order: the server closes before the lock is released, so a
  // successor never takes the lock while the old server still answers.
  std::unique_ptr<QLockFile> lock_;
  std::unique_ptr<QLocalServer> server_;
};

// How this launch came about; reads and clears the mark "relaunch" leaves for the new
// instance, so that programs started from here do not inherit it.
Handover launchHandover();

// The program's life as "relaunch" needs it: starts this executable anew with an argument
// list (no shell), marked to wait for this process, and quits the application.
std::unique_ptr<ApplicationControl> makeApplicationControl();

}  // namespace host
