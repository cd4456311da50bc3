#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "base/files.h"
#include "core/prefs_store.h"
#include "screenshots/scripted_host.h"
#include "screenshots/shots.h"
#include "services/ai_key_store.h"
#include "services/google_auth.h"
#include "ui/app/snack_bar.h"
#include "ui/l10n/app_localizations.h"
#include "ui/settings/drive_panel.h"
#include "ui/settings/settings_screen.h"

namespace {

namespace fs = std::filesystem;

// Files of their own for the pictures: preferences with a chosen microphone, a stored AI
// key, and Drive settings with or without a client and a sign-in.
struct SettingsFiles {
  QTemporaryDir folder;
  fs::path path(const char* name) const { return fs::path(folder.path().toStdString()) / name; }
  std::shared_ptr<core::PrefsStore> prefs = std::make_shared<core::PrefsStore>(path("prefs.json"));
  services::FileAiKeyStore key{path("anthropic.key")};

  // A sign-in on its own files; with `signedIn`, a token file is there.
  ui::settings::GoogleAuthFactory auth(const char* name, services::GoogleClient builtIn,
                                       bool signedIn) const {
    const fs::path token = path(name);
    if (signedIn) base::writeFileAtomically(token, R"({"access":"a","refresh":"r","expiry":0})");
    const fs::path config = path("none.json");
    return [token, config, builtIn] {
      return services::GoogleAuth::create(services::DriveConfig(config, builtIn).load(),
                                          {.tokenFile = token});
    };
  }
};

const screenshots::ShotRegistration kSettings("settings", [](const ui::AppLocalizations& texts) {
  static screenshots::ScriptedHost host;
  static SettingsFiles files;
  files.prefs->setMaxEdge(3840);
  files.prefs->setMicDeviceId("alsa_input.usb");
  files.key.write("sk-ant-never-shown");
  std::vector<screenshots::Shot> shots;

  // No Drive client at all: the own-client fields are open and the setup is explained.
  auto whole = std::make_unique<ui::SettingsScreen>(
      files.prefs, host.capture(), files.auth("t1.json", {"", ""}, false), [] {}, files.key);
  whole->show();
  QCoreApplication::processEvents();
  shots.push_back({"settings", std::move(whole), QSize(640, 1500)});

  // The window as it opens, with a snack bar.
  auto window = std::make_unique<ui::SettingsScreen>(
      files.prefs, host.capture(), files.auth("t2.json", {"id", "secret"}, false), [] {},
      files.key);
  window->resize(640, 700);
  window->show();
  QCoreApplication::processEvents();
  ui::showSnackBar(window.get(), texts.driveConnectedSnack());
  shots.push_back({"settings-window", std::move(window), QSize(640, 700)});

  auto connected = std::make_unique<ui::settings::detail::DrivePanel>(
      files.auth("t3.json", {"id", "secret"}, true));
  shots.push_back({"settings-drive-connected", std::move(connected), QSize(600, 0)});
  return shots;
});

}  // namespace
