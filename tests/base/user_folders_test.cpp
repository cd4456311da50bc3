/*
 * Checks how the user-folder functions build their paths from HOME, XDG_CONFIG_HOME and
 * XDG_RUNTIME_DIR, and how the recordings folder follows the desktop's user-dirs file. Each case
 * sets the variables through scoped EnvironmentVariable guards and then compares every derived
 * path. accountHome reads the password database, so the expected fallback does not depend on HOME.
 */
#include "base/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "base/files.h"
#include "support/environment_variable.h"

namespace base {
namespace {

namespace fs = std::filesystem;
using testing_support::EnvironmentVariable;

// The expected home when HOME is unset: the password-database entry for the current uid,
// independent of the environment.
fs::path accountHome() { return ::getpwuid(::getuid())->pw_dir; }

TEST(UserFolders, FollowTheXdgVariablesAndFallBackToTheHomeFolder) {
  struct Case {
    const char* home;
    const char* configHome;
    const char* runtimeDir;
    fs::path config;
    fs::path socket;
  };
  // With no XDG variables, config sits under HOME/.config and the socket goes inside it. An
  // absolute XDG_RUNTIME_DIR moves only the socket, so /run/user/1000 gives
  // /run/user/1000/brevanta/control.sock. In the last case an empty HOME does no harm because
  // XDG_CONFIG_HOME is absolute, and with no runtime dir the socket falls back into the config
  // folder.
  const Case cases[] = {
      {"/home/ann", nullptr, nullptr, "/home/ann/.config/brevanta",
       "/home/ann/.config/brevanta/control.sock"},
      {"/home/ann", "/etc/ann", "/run/user/1000", "/etc/ann/brevanta",
       "/run/user/1000/brevanta/control.sock"},
      // Empty and relative values are not XDG folders.
      {"/home/ann", "", "", "/home/ann/.config/brevanta",
       "/home/ann/.config/brevanta/control.sock"},
      {"/home/ann", "cfg", "run", "/home/ann/.config/brevanta",
       "/home/ann/.config/brevanta/control.sock"},
      {nullptr, nullptr, "/run/user/7", accountHome() / ".config/brevanta",
       "/run/user/7/brevanta/control.sock"},
      {"", "/etc/ann", nullptr, "/etc/ann/brevanta", "/etc/ann/brevanta/control.sock"},
  };
  for (const Case& c : cases) {
    // The trace names the case's inputs, with placeholders for unset ones, so a failing case can
    // be identified.
    SCOPED_TRACE(std::string(c.home ? c.home : "(no HOME)") + " " +
                 (c.configHome ? c.configHome : "-") + " " + (c.runtimeDir ? c.runtimeDir : "-"));
    // A null value leaves the variable unset for this case, and the guards are scoped to one
    // iteration.
    const EnvironmentVariable home("HOME", c.home);
    const EnvironmentVariable config("XDG_CONFIG_HOME", c.configHome);
    const EnvironmentVariable runtime("XDG_RUNTIME_DIR", c.runtimeDir);
    EXPECT_EQ(configFolder(), c.config);
    EXPECT_EQ(controlSocketFile(), c.socket);
    // Each of these files lives directly in the config folder, so checking them against c.config
    // covers every layout above.
    EXPECT_EQ(preferencesFile(), c.config / "prefs.json");
    EXPECT_EQ(aiKeyFile(), c.config / "anthropic.key");
    EXPECT_EQ(driveTokenFile(), c.config / "drive_token.json");
    EXPECT_EQ(driveConfigFile(), c.config / "drive_config.json");
  }
}

TEST(UserFolders, WithoutHomeTheAccountsHomeFolderStandsIn) {
  const EnvironmentVariable home("HOME", nullptr);
  EXPECT_EQ(homeDirectory(), accountHome());
  EXPECT_EQ(recordingsFolder(), accountHome() / "Videos/Brevanta");
}

TEST(UserFolders, RecordingsGoToTheUsersVideosFolder) {
  // HOME and the config folder point into a temporary folder, so the user-dirs file written below
  // touches nothing real.
  QTemporaryDir folder;
  const fs::path root = folder.path().toStdString();
  const EnvironmentVariable home("HOME", root.c_str());
  const EnvironmentVariable config("XDG_CONFIG_HOME", (root / "cfg").c_str());
  // No user-dirs file exists yet, so the default Videos folder under HOME is used.
  EXPECT_EQ(recordingsFolder(), root / "Videos/Brevanta");

  // Where the desktop's own user-dirs file moved it.
  createFolders(root / "cfg");
  // $HOME in the file must be expanded against the HOME set above, so Filme resolves to
  // root/Filme.
  writeFileAtomically(root / "cfg/user-dirs.dirs", "XDG_VIDEOS_DIR=\"$HOME/Filme\"\n");
  EXPECT_EQ(recordingsFolder(), root / "Filme/Brevanta");
}

}  // namespace
}  // namespace base
