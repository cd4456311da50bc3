/*
 * Turns a store's UserMessage into display text. A literal text is returned unchanged. Otherwise
 * the message's code picks a catalogue accessor, and a scrap notice gets a default second count
 * when it carries no argument.
 */
#include "ui/l10n/user_message_text.h"

#include "core/user_message.h"
#include "ui/l10n/app_localizations.h"

namespace ui {
namespace {

constexpr std::int64_t kDefaultScrapSeconds = 10;

}  // namespace

QString localize(const core::UserMessage& message, const AppLocalizations& catalogue) {
  // When a literal text is present, the code is not looked at.
  if (message.text()) return QString::fromStdString(*message.text());
  // A message without text is expected to carry a code, since code() is dereferenced
  // unconditionally.
  switch (*message.code()) {
    case core::UserMessageCode::cameraDenied:
      return catalogue.msgCameraDenied();
    case core::UserMessageCode::scrapped:
      // A missing argument counts as 10 seconds.
      return catalogue.msgScrapped(message.arg().value_or(kDefaultScrapSeconds));
    case core::UserMessageCode::transcribeFirst:
      return catalogue.msgTranscribeFirst();
    case core::UserMessageCode::aiKeyMissing:
      return catalogue.msgAiKeyMissing();
    case core::UserMessageCode::partsKept:
      return catalogue.msgPartsKept();
    case core::UserMessageCode::windowClosed:
      return catalogue.msgWindowClosed();
    case core::UserMessageCode::driveClientMissing:
      return catalogue.msgDriveClientMissing();
    case core::UserMessageCode::microphoneLost:
      return catalogue.msgMicrophoneLost();
  }
  // Reached only for a code value none of the cases lists; the message's own toString() is shown
  // instead.
  return QString::fromStdString(message.toString());
}

}  // namespace ui
