/*
 * Starts AI assist as a detached coroutine that reads the key once, only to decide whether the
 * dialog is needed. Every path that reaches the store reads the key again through
 * assistWithStoredKey. On the dialog path a second task is spawned from the dialog's finished
 * signal, so the first task ends as soon as the dialog is shown.
 */
#include "ui/editor/ai_assist.h"

#include <optional>
#include <string>
#include <utility>

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "base/async.h"
#include "core/editor/storyboard_store.h"
#include "services/ai/ai_client.h"
#include "services/ai_key_store.h"
#include "ui/editor/key_dialog.h"

namespace ui::editor {
namespace {

QCoro::Task<void> assistWithStoredKey(std::shared_ptr<core::StoryboardStore> store,
                                      services::AiKeyStore& keys) {
  const std::optional<std::string> key = co_await keys.read();
  if (!key) co_return;
  co_await store->aiAssist(services::aiClientOrNull(*key));
}

QCoro::Task<void> askForKeyThenAssist(QPointer<QWidget> screen,
                                      std::shared_ptr<core::StoryboardStore> store,
                                      services::AiKeyStore& keys) {
  if (co_await keys.read()) {
    co_await assistWithStoredKey(std::move(store), keys);
    co_return;
  }
  if (!screen) co_return;
  // The flow goes on from the dialog's end rather than awaiting it, so a dialog that goes
  // with its screen leaves nothing waiting.
  auto* dialog = new detail::KeyDialog(keys, screen);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // The dialog is the connection's context, so the connection goes with it. The store is captured
  // by value, so it lives until the second task starts, whether the dialog was accepted or
  // rejected.
  QObject::connect(dialog, &QDialog::finished, dialog, [store = std::move(store), &keys] {
    base::spawn(assistWithStoredKey(store, keys), "ai assist");
  });
  dialog->show();
}

}  // namespace

void runAiAssist(QWidget* screen, std::shared_ptr<core::StoryboardStore> store,
                 services::AiKeyStore& keys) {
  base::spawn(askForKeyThenAssist(screen, std::move(store), keys), "ai assist");
}

}  // namespace ui::editor
