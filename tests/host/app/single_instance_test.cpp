// One running instance per user: later launches hand over to it, a relaunched one waits
// for the old one to end, and what a crash leaves behind does not block a new start.
#include <chrono>
#include <thread>

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "host/app/single_instance.h"
#include "support/run_task.h"

namespace host {
namespace {

TEST(SingleInstance, ALaterLaunchAsksTheRunningInstanceToShowItself) {
  QTemporaryDir folder;
  auto running = SingleInstance::claim(folder.path(), Handover::Immediate);
  ASSERT_NE(running, nullptr);
  int showRequests = 0;
  QObject::connect(running.get(), &SingleInstance::showRequested, [&] { ++showRequests; });

  EXPECT_EQ(SingleInstance::claim(folder.path(), Handover::Immediate), nullptr);
  EXPECT_TRUE(testing_support::processEventsUntil([&] { return showRequests == 1; }));

  running.reset();
  EXPECT_NE(SingleInstance::claim(folder.path(), Handover::Immediate), nullptr);
}

TEST(SingleInstance, ARelaunchedInstanceTakesOverOnceTheOldOneHasEnded) {
  QTemporaryDir folder;
  const QString lockPath = QDir(folder.path()).filePath(QStringLiteral("brevanta.lock"));
  // The old instance, holding the lock for a moment longer from another thread.
  QLockFile old(lockPath);
  ASSERT_TRUE(old.tryLock(0));
  std::thread ending([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    old.unlock();
  });
  auto successor = SingleInstance::claim(folder.path(), Handover::AfterPredecessor);
  ending.join();
  EXPECT_NE(successor, nullptr);
}

TEST(SingleInstance, WhatACrashedInstanceLeftBehindDoesNotBlockANewStart) {
  QTemporaryDir folder;
  // A lock of a process that no longer exists, and its socket file.
  QFile lock(QDir(folder.path()).filePath(QStringLiteral("brevanta.lock")));
  ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
  lock.write("2147483646\nbrevanta\n\n");
  lock.close();
  QFile socket(QDir(folder.path()).filePath(QStringLiteral("brevanta.instance")));
  ASSERT_TRUE(socket.open(QIODevice::WriteOnly));
  socket.close();

  auto running = SingleInstance::claim(folder.path(), Handover::Immediate);
  ASSERT_NE(running, nullptr);
  int showRequests = 0;
  QObject::connect(running.get(), &SingleInstance::showRequested, [&] { ++showRequests; });
  EXPECT_EQ(SingleInstance::claim(folder.path(), Handover::Immediate), nullptr);
  EXPECT_TRUE(testing_support::processEventsUntil([&] { return showRequests == 1; }));
}

TEST(SingleInstance, TheRelaunchMarkIsReadOnce) {
  qputenv("BREVANTA_SUCCESSOR", "1");
  EXPECT_EQ(launchHandover(), Handover::AfterPredecessor);
  EXPECT_EQ(launchHandover(), Handover::Immediate);
}

}  // namespace
}  // namespace host
