#include <memory>
#include <utility>

#include <QPointer>
#include <QWidget>

#include "base/errors.h"
#include "base/log.h"
#include "core/startup.h"
#include "ui/app/navigation.h"
#include "ui/app/navigator.h"
#include "ui/app/snack_bar.h"
#include "ui/editor/storyboard_screen.h"
#include "ui/l10n/app_localizations.h"

namespace ui {

QCoro::Task<void> Navigation::openStoryboard(std::string sidecarPath, Surface returnTo,
                                             std::function<void()> onReturn) {
  if (opening_) co_return;
  const std::weak_ptr<int> lifetime = lifetime_;
  const QPointer<QWidget> from = navigator_.top();
  std::shared_ptr<core::StoryboardStore> store = app_.openEditor(std::move(sidecarPath));
  opening_ = true;
  try {
    co_await store->load();
  } catch (...) {
    const QString reason = QString::fromStdString(base::describeCurrentFailure());
    if (lifetime.expired()) co_return;
    opening_ = false;
    // Said where the user clicked (the card, the saved take's Cut), not only in the log.
    base::debugLog("open the take: " + reason.toStdString());
    if (from) showSnackBar(from, l10n().takeNotOpened(reason));
    co_return;
  }
  if (lifetime.expired()) co_return;
  opening_ = false;
  // Back on the palette, or elsewhere, by now: the editor would open over the wrong page.
  if (from.isNull() || navigator_.top() != from) co_return;
  resizeFor(app_.capture(), Surface::storyboard);
  editor::detail::BackTarget back{
      returnTo == Surface::library ? l10n().libraryTitle() : l10n().appTitle(),
      [this] { navigator_.pop(); }};
  auto* screen = new StoryboardScreen(std::move(store), app_.views(), app_.keyStore(),
                                      std::move(back));
  navigator_.push(screen, [capture = app_.capture(), returnTo, onReturn = std::move(onReturn)] {
    resizeFor(capture, returnTo);
    if (onReturn) onReturn();
  });
}

}  // namespace ui
