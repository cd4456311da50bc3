/*
 * Shared fixtures for the Google sign-in tests: a fixed current time, a helper that turns an
 * offset from it into epoch milliseconds, a reader of a file's permission bits, and a test base.
 * The base gives each test its own temporary folder with a token file path inside it, a fake clock
 * set to the fixed time and a drive config holding a test client id and secret. Tests write and
 * read the token file through the base, and the folder is removed with the fixture.
 */
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "base/files.h"
#include "core/fake_clock.h"
#include "services/drive_config.h"
#include "services/google_endpoints.h"

namespace testing_support {

// 2026-12-12 18:00:00 UTC, the fixed "now" of the sign-in tests.
inline const std::chrono::system_clock::time_point kGoogleTestNow{
    std::chrono::milliseconds(1'797'098'400'000)};

// Epoch milliseconds of the fixed now plus `offset`; an offset of 1s gives the fixed count plus
// 1000.
inline std::int64_t millisecondsAfterNow(std::chrono::milliseconds offset) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             (kGoogleTestNow + offset).time_since_epoch())
      .count();
}

// Keeps the lower twelve mode bits (permissions plus setuid, setgid and sticky), so a private file
// reads 0600; a failed stat records a test failure and returns the bits of the zeroed struct, 0.
inline unsigned permissionBits(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return info.st_mode & 07777;
}

// A private folder for the token file, a fixed clock and a registered test client.
class GoogleTestBase : public ::testing::Test {
 protected:
  // An invalid temporary folder ends the test before any path below it is used.
  void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

  std::filesystem::path folder() const { return folder_.path().toStdString(); }
  std::filesystem::path tokenFile() const { return folder() / "brevanta" / "drive_token.json"; }

  // The temporary folder starts empty, so the parent folders are made before the atomic write.
  void writeTokenFile(const std::string& text) const {
    std::filesystem::create_directories(tokenFile().parent_path());
    base::writeFileAtomically(tokenFile(), text);
  }
  std::string tokenFileText() const { return base::readFile(tokenFile()); }

  static services::DriveConfig testConfig() {
    return services::DriveConfig("/nonexistent/drive_config.json",
                                 {"123456789012-testclient.apps.example", "test-secret"});
  }

  FakeClock clock_{kGoogleTestNow};

 private:
  QTemporaryDir folder_;
};

}  // namespace testing_support
