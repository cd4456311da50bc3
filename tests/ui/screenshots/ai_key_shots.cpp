#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "screenshots/shots.h"
#include "services/ai_key_store.h"
#include "ui/ai_key/byo_key_panel.h"

namespace {

// A panel without a key and one with a key, each on a key file of its own.
struct KeyFiles {
  QTemporaryDir folder;
  services::FileAiKeyStore none{folder.path().toStdString() + "/none.key"};
  services::FileAiKeyStore stored{folder.path().toStdString() + "/stored.key"};
};

std::unique_ptr<QWidget> shownPanel(services::AiKeyStore& store) {
  auto panel = std::make_unique<ui::BYOKeyPanel>(store);
  // The panel reads its store when it is first shown.
  panel->show();
  QCoreApplication::processEvents();
  return panel;
}

const screenshots::ShotRegistration kKeyPanel("ai-key", [](const ui::AppLocalizations&) {
  static KeyFiles files;
  files.stored.write("sk-ant-never-shown");
  std::vector<screenshots::Shot> shots;
  shots.push_back({"key-panel-none", shownPanel(files.none), QSize(460, 0)});
  shots.push_back({"key-panel-stored", shownPanel(files.stored), QSize(460, 0)});
  return shots;
});

}  // namespace
