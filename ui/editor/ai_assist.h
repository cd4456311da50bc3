#pragma once

#include <memory>

class QWidget;

namespace core {
class StoryboardStore;
}
namespace services {
class AiKeyStore;
}

namespace ui::editor {

// AI assist from the editor, without waiting for it: reads the user's key from `keys`;
// without one, and while `screen` still exists, opens the key dialog over it and goes on
// when that closes. Then reads the key again and, when there is one now, runs the store's
// aiAssist with a client for it (a blank key gives the store's key-missing message). Without
// a key the flow ends quietly. The store keeps the result or the failure itself. `keys` must
// outlive the flow (the program's key store does).
void runAiAssist(QWidget* screen, std::shared_ptr<core::StoryboardStore> store,
                 services::AiKeyStore& keys);

}  // namespace ui::editor
