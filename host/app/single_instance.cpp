#include "host/app/single_instance.h"

#include <chrono>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include "base/log.h"

namespace host {

namespace {

constexpr const char* kLockName = "brevanta.lock";
constexpr const char* kServerName = "brevanta.instance";
constexpr const char* kSuccessorVariable = "BREVANTA_SUCCESSOR";

// How long a relaunched instance waits for the old one to end.
constexpr std::chrono::seconds kPredecessorWait{10};
// How long a second launch keeps trying to reach a running instance that may still be
// starting up (it holds the lock before it listens).
constexpr std::chrono::seconds kReachWait{5};
constexpr std::chrono::milliseconds kConnectTimeout{500};
constexpr std::chrono::milliseconds kRetryPause{100};

bool askRunningInstanceToShow(const QString& serverPath) {
  const QDeadlineTimer deadline(kReachWait);
  while (true) {
    QLocalSocket socket;
    socket.connectToServer(serverPath);
    if (socket.waitForConnected(static_cast<int>(kConnectTimeout.count()))) {
      // The connection itself is the request.
      socket.disconnectFromServer();
      return true;
    }
    if (deadline.hasExpired()) return false;
    QThread::msleep(kRetryPause.count());
  }
}

class ProgramControl final : public ApplicationControl {
 public:
  bool startSuccessor() override {
    QProcess process;
    process.setProgram(QCoreApplication::applicationFilePath());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kSuccessorVariable), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    return process.startDetached();
  }

  void terminate() override { QCoreApplication::quit(); }
};

}  // namespace

QString SingleInstance::defaultFolder() {
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

std::unique_ptr<SingleInstance> SingleInstance::claim(const QString& folder,
                                                      Handover handover) {
  auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(QString::fromLatin1(kLockName)));
  // The lock is held for the life of the process: only a lock whose process is gone is
  // stale, however old it is.
  lock->setStaleLockTime(0);
  const auto wait = handover == Handover::AfterPredecessor
                        ? std::chrono::milliseconds(kPredecessorWait)
                        : std::chrono::milliseconds(0);
  const QString serverPath = QDir(folder).filePath(QString::fromLatin1(kServerName));

  if (!lock->tryLock(wait)) {
    if (!askRunningInstanceToShow(serverPath)) {
      base::debugLog("another instance holds the lock but does not answer; this one ends");
    }
    return nullptr;
  }

  // Holding the lock, any socket left at the path is a crashed instance's.
  QLocalServer::removeServer(serverPath);
  auto server = std::make_unique<QLocalServer>();
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(serverPath)) {
    // The program still runs; only a second launch cannot reach it.
    base::debugLog("instance server: " + server->errorString().toStdString());
  }
  return std::unique_ptr<SingleInstance>(new SingleInstance(std::move(lock), std::move(server)));
}

SingleInstance::SingleInstance(std::unique_ptr<QLockFile> lock,
                               std::unique_ptr<QLocalServer> server)
    : lock_(std::move(lock)), server_(std::move(server)) {
  connect(server_.get(), &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      socket->disconnectFromServer();
      socket->deleteLater();
      emit showRequested();
    }
  });
}

SingleInstance::~SingleInstance() = default;

Handover launchHandover() {
  const bool successor = qEnvironmentVariableIsSet(kSuccessorVariable);
  qunsetenv(kSuccessorVariable);
  return successor ? Handover::AfterPredecessor : Handover::Immediate;
}

std::unique_ptr<ApplicationControl> makeApplicationControl() {
  return std::make_unique<ProgramControl>();
}

}  // namespace host
