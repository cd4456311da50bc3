/*
 * Tests localize, which turns a core UserMessage into display text. A message that carries only a
 * code is rendered through the given catalogue, with its seconds argument filled in. A message
 * that carries literal text is returned as written, whatever code it also has.
 */
#include <gtest/gtest.h>

#include "core/user_message.h"
#include "ui/l10n/app_localizations.h"
#include "ui/l10n/user_message_text.h"

namespace ui {
namespace {

using core::UserMessage;
using core::UserMessageCode;

// Each case is rendered with the English catalogue. A scrapped message built without a number
// renders as 10s, so ten is the count used when none is given. The 4 and 1234 cases show that the
// number is inserted as is, without digit grouping.
TEST(UserMessageTextTest, CodesRenderInTheCataloguesLanguage) {
  const AppLocalizations english = lookupAppLocalizations("en");
  const struct {
    UserMessage message;
    const char* text;
  } cases[] = {
      {UserMessage(UserMessageCode::scrapped), "Scrapped 10s — restorable in the storyboard"},
      {UserMessage(UserMessageCode::scrapped, 4), "Scrapped 4s — restorable in the storyboard"},
      {UserMessage(UserMessageCode::scrapped, 1234),
       "Scrapped 1234s — restorable in the storyboard"},
      {UserMessage(UserMessageCode::cameraDenied), "Camera permission not granted."},
      {UserMessage(UserMessageCode::transcribeFirst),
       "Transcribe first — the AI titles what was actually said."},
      {UserMessage(UserMessageCode::aiKeyMissing),
       "Add your Anthropic key first (BYO key — your account, your bill)."},
      {UserMessage(UserMessageCode::partsKept),
       "Not enough room on the disk to save this recording. What was recorded is kept and "
       "becomes the take once there is room."},
      {UserMessage(UserMessageCode::windowClosed),
       "The recorded window closed, so the take ended there."},
      {UserMessage(UserMessageCode::driveClientMissing),
       "Publishing to Google Drive needs an OAuth client to sign in with. Enter its client ID "
       "and secret in Settings, under Google Drive publishing."},
      {UserMessage(UserMessageCode::microphoneLost),
       "The microphone is not connected — the take goes on without it."},
  };
  for (const auto& c : cases) EXPECT_EQ(localize(c.message, english), QString::fromUtf8(c.text));
  // The same code rendered through the German catalogue puts a space between the number and the
  // unit and reorders the sentence. The wording therefore comes from the catalogue, not from the
  // code.
  EXPECT_EQ(localize(UserMessage(UserMessageCode::scrapped), lookupAppLocalizations("de")),
            "10 s verworfen — im Storyboard wiederherstellbar");
}

// A message with both text and a code uses only the text, even under the German catalogue.
TEST(UserMessageTextTest, ALiteralTextWinsOverACodeAndStaysUnchanged) {
  const AppLocalizations german = lookupAppLocalizations("de");
  // The code and its argument of 4 are ignored because literal text is present.
  EXPECT_EQ(localize(UserMessage("Bad state: no take", UserMessageCode::scrapped, 4), german),
            "Bad state: no take");
  // Neither the {seconds} placeholder nor the markup inside literal text is substituted or
  // altered.
  EXPECT_EQ(localize(UserMessage("Exception: {seconds} <b>x</b>"), german),
            "Exception: {seconds} <b>x</b>");
}

}  // namespace
}  // namespace ui
