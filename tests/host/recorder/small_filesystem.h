#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <QProcess>
#include <QStringList>

#include "tests/host/media/media_fixtures.h"

namespace testing_support {

// A small file system of the test's own: a tmpfs mounted in the mount namespace of a
// helper process and reached through that process's root (/proc/<pid>/root), so that
// nobody else sees it and it takes no privilege beyond an unprivileged user namespace.
// It goes when the helper does.
class SmallFilesystem {
 public:
  // Nothing where this system lets no process mount a file system of its own.
  static std::unique_ptr<SmallFilesystem> mount(std::uintmax_t bytes) {
    auto disk = std::unique_ptr<SmallFilesystem>(new SmallFilesystem);
    const QString mountPoint = QString::fromStdString(disk->mountPoint_.path().string());
    disk->helper_.start(
        "unshare",
        {"--user", "--map-root-user", "--mount", "sh", "-c",
         "mount -t tmpfs -o size=" + QString::number(bytes) +
             " brevanta-small \"$0\" && echo ready && exec sleep 600",
         mountPoint});
    if (!disk->helper_.waitForReadyRead(10000) || !disk->helper_.readLine().startsWith("ready")) {
      return nullptr;
    }
    disk->path_ = "/proc/" + std::to_string(disk->helper_.processId()) + "/root" +
                  disk->mountPoint_.path().string();
    return disk;
  }

  ~SmallFilesystem() {
    helper_.kill();
    helper_.waitForFinished();
  }

  const std::filesystem::path& path() const { return path_; }

 private:
  SmallFilesystem() = default;

  media_fixtures::ScratchFolder mountPoint_;
  QProcess helper_;
  std::filesystem::path path_;
};

}  // namespace testing_support
