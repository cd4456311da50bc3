/*
 * Tests two locale helpers: languageCodeOf, which reduces a locale tag to a lower-case language
 * code, and resolveLanguage, which picks the first preferred language that the supported list
 * holds and otherwise falls back to English.
 */
#include <gtest/gtest.h>

#include "ui/l10n/app_localizations.h"
#include "ui/l10n/locale_resolution.h"

namespace ui {
namespace {

// The cases cover hyphen and underscore separators, a dot encoding suffix, an @ modifier, upper
// case, and two old codes that map to current ones. An empty tag yields an empty code.
TEST(LocaleResolutionTest, OnlyTheLanguageCodeCounts) {
  const struct {
    const char* tag;
    const char* code;
  } cases[] = {
      {"pt-BR", "pt"},      {"zh-Hant-TW", "zh"},
      {"zh_Hant_TW", "zh"}, {"de_CH.UTF-8", "de"},
      {"DE-ch", "de"},      {"sr@latin", "sr"},
      {"iw-IL", "he"},      {"in", "id"},
      {"en", "en"},         {"", ""},
  };
  // The tag is streamed after each check so that a failure names the case.
  for (const auto& c : cases)
    EXPECT_EQ(languageCodeOf(QString::fromLatin1(c.tag)), c.code) << c.tag;
}

// Only the language part is matched, so pt-BR and de-CH resolve to pt and de. In
// {"sv","de-CH","fr"}, sv finds no catalogue and de wins over the later fr. An empty list gives
// en.
TEST(LocaleResolutionTest, FirstSupportedPreferenceWinsElseEnglish) {
  const struct {
    QStringList preferred;
    const char* resolved;
  } cases[] = {
      {{"pt-BR"}, "pt"}, {{"zh-Hant-TW"}, "zh"},        {{"de-CH"}, "de"},
      {{"sv"}, "en"},    {{"sv", "de-CH", "fr"}, "de"}, {{"fr-CA", "de"}, "fr"},
      {{}, "en"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(resolveLanguage(c.preferred, brevantaSupportedLocales()), c.resolved)
        << c.preferred.join(',').toStdString();
  }
}

}  // namespace
}  // namespace ui
