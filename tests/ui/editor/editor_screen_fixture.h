#pragma once

#include <memory>
#include <string>

#include <QTemporaryDir>

#include "engine/platform_views.h"
#include "services/ai_key_store.h"
#include "support/children_of.h"
#include "tests/core/editor/storyboard_store_fixture.h"
#include "ui/editor/storyboard_screen.h"

// An editor screen on a take of three segments (0–4 s, 4–8 s, 8–12 s of a 60 s take) over
// fake hosts, with a key store of its own.
namespace testing_support {

class EditorScreenTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // The reel asks for its clips' pictures; these tests do without them.
    captureHost.replyAlways("thumbnail", engine::Value(engine::ByteBuffer{}));
    writeTake(takeOf({{0, 4000}, {4000, 8000}, {8000, 12000}}));
  }

  // A screen on a freshly loaded store of the take as it is on disk now.
  std::unique_ptr<ui::StoryboardScreen> openScreen(services::AiKeyStore& keys) {
    store = open();
    auto screen = std::make_unique<ui::StoryboardScreen>(
        store, views, keys, ui::editor::detail::BackTarget{"Library", [this] { ++leaves; }});
    screen->resize(1100, 740);
    return screen;
  }
  std::unique_ptr<ui::StoryboardScreen> openScreen() { return openScreen(keys); }

  std::string keyFile() const { return keyFolder_.path().toStdString() + "/anthropic.key"; }

  std::shared_ptr<core::StoryboardStore> store;
  engine::PlatformViewRegistry views;
  int leaves = 0;

 private:
  QTemporaryDir keyFolder_;

 protected:
  services::FileAiKeyStore keys{keyFile()};
};

}  // namespace testing_support
