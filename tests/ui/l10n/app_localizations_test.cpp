/*
 * Checks the message catalogue across all supported languages. It confirms that each language
 * table has every key, non-empty and with the same placeholders as English, and that segment
 * counts follow each language's plural forms. It also pins some texts verbatim and rejects texts
 * that name another desktop platform. The remaining tests cover how arguments and decimals are
 * inserted, how locale names are reduced to a language, and the English fallback of l10n() when no
 * catalogue is installed.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include "ui/l10n/app_localizations.h"

namespace ui {
namespace {

// Returns the set of names written as {name} with word characters, so order and repeats do not
// matter. For example, "vor {hours} Std." gives {hours}.
QSet<QString> placeholdersOf(const char* text) {
  QSet<QString> names;
  static const QRegularExpression placeholder(QStringLiteral("\\{(\\w+)\\}"));
  for (const auto& match : placeholder.globalMatch(QString::fromUtf8(text))) {
    names.insert(match.captured(1));
  }
  return names;
}

TEST(AppLocalizationsTest, EveryLanguageHasEveryKeyWithTheArgumentsOfEnglish) {
  const MessageTable& english = appLocalizationsEn;
  // The loop below is only meaningful if all eleven catalogues are present; asserting the count
  // stops a shrunken list from passing silently.
  ASSERT_EQ(catalogueLanguages().size(), 11);
  for (const QString& language : catalogueLanguages()) {
    SCOPED_TRACE(language.toStdString());
    const MessageTable& table = lookupAppLocalizations(language).table();
    EXPECT_EQ(QString::fromLatin1(table.localeName), language);
    // Each field pairs a key name with a pointer to a MessageTable member, and `.*` reads that
    // member from the language's table.
    for (const MessageTemplateField& field : messageTemplateFields) {
      SCOPED_TRACE(std::string(field.key));
      const char* text = table.*field.text;
      ASSERT_NE(text, nullptr);
      EXPECT_STRNE(text, "");
      EXPECT_EQ(placeholdersOf(text), placeholdersOf(english.*field.text));
    }
    // Plural forms live outside messageTemplateFields. `other` is required, while any other form
    // may be null; each form present must use only {count}.
    const PluralForms& forms = table.segmentCount;
    ASSERT_NE(forms.other, nullptr);
    for (const char* form :
         {forms.zero, forms.one, forms.two, forms.few, forms.many, forms.other}) {
      if (form != nullptr) {
        EXPECT_EQ(placeholdersOf(form), QSet<QString>{QStringLiteral("count")});
      }
    }
  }
  // Together with segmentCount, the keys of the catalogue.
  EXPECT_EQ(std::size(messageTemplateFields) + 1, 158u);
}

TEST(AppLocalizationsTest, TellingRowsAreVerbatim) {
  for (const QString& language : catalogueLanguages()) {
    const AppLocalizations catalogue = lookupAppLocalizations(language);
    // The app title is identical in every language, and the drive card keeps the service's English
    // name except in Polish.
    EXPECT_EQ(catalogue.appTitle(), "Brevanta");
    EXPECT_EQ(catalogue.driveCardTitle(),
              language == "pl" ? QStringLiteral("Dysk Google") : QStringLiteral("Google Drive"));
  }
  struct Row {
    const MessageTable& table;
    // A pointer to a MessageTable member lets each row name one text of one table.
    const char* MessageTable::*text;
    const char* expected;
  };
  const Row rows[] = {
      {appLocalizationsDe, &MessageTable::msgScrapped,
       "{seconds} s verworfen — im Storyboard wiederherstellbar"},
      {appLocalizationsDe, &MessageTable::hoursAgo, "vor {hours} Std."},
      {appLocalizationsJa, &MessageTable::hoursAgo, "{hours}時間前"},
      {appLocalizationsPl, &MessageTable::benchTighten, "Zagęść · znaleziono {count}"},
      {appLocalizationsJa, &MessageTable::noMatches,
       "「{query}」に一致するタイトル・文字起こしはありません。"},
      {appLocalizationsDe, &MessageTable::pickerTitle, "Was soll Brevanta aufnehmen?"},
      {appLocalizationsFr, &MessageTable::stopTooltip, "Stop — arrêter, c'est sauvegarder"},
      {appLocalizationsEn, &MessageTable::permScreenSteps,
       "Screen recording is different: your system only applies it after Brevanta restarts. So "
       "the steps are:\n  1.  Open system settings and switch Brevanta on under screen "
       "recording.\n  2.  Come back and press Quit & Reopen — the toggle won't turn green until "
       "you do (that's a rule of your system, not a bug)."},
      {appLocalizationsEn, &MessageTable::benchFillerSub, "\"um\", \"you know\", \"sort of\""},
  };
  for (const Row& row : rows) EXPECT_STREQ(row.table.*row.text, row.expected);
}

TEST(AppLocalizationsTest, NoTextNamesTheOtherPlatformOrItsKeys) {
  // Matches the other platform's name as a whole word, its own app and settings names, and its two
  // modifier-key symbols.
  static const QRegularExpression otherPlatform(
      QStringLiteral("\\bMac\\b|macOS|QuickTime|Finder|System Settings|⌘|⌥"));
  for (const QString& language : catalogueLanguages()) {
    const MessageTable& table = lookupAppLocalizations(language).table();
    for (const MessageTemplateField& field : messageTemplateFields) {
      EXPECT_FALSE(QString::fromUtf8(table.*field.text).contains(otherPlatform))
          << language.toStdString() << " " << field.key;
    }
  }
  // The English texts say "this computer" rather than naming a platform.
  EXPECT_EQ(lookupAppLocalizations("en").plainFileWhere(), "Never leaves this computer.");
  EXPECT_EQ(lookupAppLocalizations("en").transcribeTooltip(),
            "Transcribe on this computer (audio never leaves it)");
}

TEST(AppLocalizationsTest, SegmentCountFollowsEachLanguagesPluralRules) {
  struct Case {
    const char* language;
    std::int64_t count;
    const char* expected;
  };
  const Case cases[] = {
      {"en", 0, "0 segments"},
      {"en", 1, "1 segment"},
      {"en", 2, "2 segments"},
      {"en", 1234, "1234 segments"},
      {"de", 1, "1 Segment"},
      {"de", 3, "3 Segmente"},
      {"pl", 1, "1 segment"},
      {"pl", 2, "2 segmenty"},
      {"pl", 5, "5 segmentów"},
      {"pl", 22, "22 segmenty"},
      {"pl", 12, "12 segmentów"},
      {"ja", 1, "1個のセグメント"},
      {"ja", 7, "7個のセグメント"},
      {"ko", 3, "세그먼트 3개"},
      {"zh", 3, "3 个片段"},
      // French and Portuguese put 0 in the "one" category; the form must still say 0.
      {"fr", 0, "0 segment"},
      {"fr", 1, "1 segment"},
      {"fr", 2, "2 segments"},
      {"pt", 0, "0 segmento"},
      {"pt", 2, "2 segmentos"},
      {"fr", 1000000, "1000000 de segments"},
  };
  for (const Case& c : cases) {
    // `pl` checks both sides of its rule. 2 and 22 take "segmenty", while 5 and 12 take
    // "segmentów", which shows that the teens are handled apart from the last digit.
    EXPECT_EQ(lookupAppLocalizations(c.language).segmentCount(c.count),
              QString::fromUtf8(c.expected))
        << c.language << " " << c.count;
  }
}

TEST(AppLocalizationsTest, ArgumentsAreInsertedAsGiven) {
  const AppLocalizations english = lookupAppLocalizations("en");
  EXPECT_EQ(english.msgScrapped(1234), "Scrapped 1234s — restorable in the storyboard");
  EXPECT_EQ(lookupAppLocalizations("de").msgScrapped(1234),
            "1234 s verworfen — im Storyboard wiederherstellbar");
  // Arguments are inserted once and never rescanned, so a brace-wrapped name passed as an argument
  // ends up in the output as plain text.
  EXPECT_EQ(english.benchMeta("{cut}", "0:42", 3), "{cut} source · 0:42 cut · 3 clips");
  EXPECT_EQ(english.noMatches("  50% {query} "),
            "Nothing matches \"  50% {query} \" in any title or transcript.");
  EXPECT_EQ(english.recordingsSaveTo("~/Videos/Brevanta"),
            "Recordings save to ~/Videos/Brevanta — your disk, nobody's cloud.");
  // A negative count is printed as given, with no clamping.
  EXPECT_EQ(english.hoursAgo(-2), "-2h ago");
  EXPECT_EQ(lookupAppLocalizations("ja").noMatches("デモ"),
            "「デモ」に一致するタイトル・文字起こしはありません。");
  EXPECT_EQ(english.emptyLibrary(),
            "No takes yet — hit Record.\nEverything you record lands here as ordinary files.");
  EXPECT_TRUE(english.supportFootnote().startsWith("Opens an email to support@"));
}

TEST(AppLocalizationsTest, LookupIgnoresRegionAndScriptAndRefusesOtherLanguages) {
  // Only the language part before "-" or "_" chooses the catalogue, so region and script are
  // ignored.
  EXPECT_EQ(lookupAppLocalizations("pt-BR").localeName(), "pt");
  EXPECT_EQ(lookupAppLocalizations("zh_Hant_TW").localeName(), "zh");
  EXPECT_TRUE(isSupportedLocale("de-CH"));
  EXPECT_FALSE(isSupportedLocale("sv"));
  try {
    // An unsupported language throws rather than falling back, and the message names the requested
    // locale exactly as it was passed.
    lookupAppLocalizations("sv-SE");
    FAIL() << "an unsupported language must not load";
  } catch (const std::exception& failure) {
    EXPECT_TRUE(
        QString::fromUtf8(failure.what())
            .startsWith("AppLocalizations.delegate failed to load unsupported locale \"sv-SE\""))
        << failure.what();
  }
  EXPECT_EQ(brevantaSupportedLocales(),
            QStringList({"en", "de", "es", "fr", "it", "ja", "ko", "nl", "pl", "pt", "zh"}));
}

TEST(AppLocalizationsTest, L10nFallsBackToEnglishOutsideAnyInstalledCatalogue) {
  // Installed catalogues are global state. The test clears it first and again at the end, so it
  // begins and leaves with no catalogue installed.
  installAppLocalizations(std::nullopt);
  EXPECT_EQ(installedAppLocalizations(), nullptr);
  EXPECT_EQ(l10n().localeName(), "en");
  EXPECT_EQ(l10n().settingsTitle(), "Settings");
  installAppLocalizations(lookupAppLocalizations("de"));
  EXPECT_EQ(l10n().settingsTitle(), "Einstellungen");
  installAppLocalizations(std::nullopt);
  EXPECT_EQ(l10n().localeName(), "en");
}

TEST(AppLocalizationsTest, DecimalsTakeTheLanguagesDecimalSign) {
  struct Case {
    const char* language;
    double value;
    int digits;
    const char* expected;
  };
  for (const Case& c : {Case{"en", 5.4, 1, "5.4"}, Case{"de", 5.4, 1, "5,4"},
                        Case{"fr", 2.345, 1, "2,3"}, Case{"ja", 0.0, 1, "0.0"},
                        Case{"pl", 1234.56, 1, "1234,6"}, Case{"de", 7.0, 0, "7"}}) {
    // Rounds to `digits` places and adds no grouping sign. So 2.345 with one digit gives "2,3" in
    // French, 1234.56 gives "1234,6" in Polish, and 7.0 with no digits gives "7".
    EXPECT_EQ(lookupAppLocalizations(c.language).formatDecimal(c.value, c.digits), c.expected)
        << c.language << " " << c.value;
  }
}

}  // namespace
}  // namespace ui
