/*
 * Maps a language tag to one of eleven constant message tables and wraps that table in an
 * AppLocalizations. The wrapper's methods fill the table's templates with formatted arguments. A
 * tag goes through languageCodeOf and then tableFor over kTables. systemAppLocalizations first
 * resolves the system's UI languages against the supported list, which puts English first. One
 * optional installed catalogue lives in a function-local static; l10n() hands it out and falls
 * back to a static English catalogue.
 */
#include "ui/l10n/app_localizations.h"

#include <array>
#include <optional>
#include <utility>

#include <QLocale>

#include "base/errors.h"
#include "base/numbers.h"
#include "ui/l10n/locale_resolution.h"
#include "ui/l10n/message_template.h"
#include "ui/l10n/plural_category.h"

namespace ui {
namespace {

// In the catalogue's order.
constexpr std::array<const MessageTable*, 11> kTables{
    &appLocalizationsDe, &appLocalizationsEn, &appLocalizationsEs, &appLocalizationsFr,
    &appLocalizationsIt, &appLocalizationsJa, &appLocalizationsKo, &appLocalizationsNl,
    &appLocalizationsPl, &appLocalizationsPt, &appLocalizationsZh};

// Exact comparison with each table's canonical code, so the argument must already be a bare
// lower-case code. "pt-BR" has to become "pt" through languageCodeOf first. An unknown code gives
// nullptr.
const MessageTable* tableFor(const QString& languageCode) {
  for (const MessageTable* table : kTables) {
    if (languageCode == QLatin1String(table->localeName)) return table;
  }
  return nullptr;
}

// A function-local static, so it is built on first use whatever the order of static
// initialisation. It stays nullopt until installAppLocalizations stores a catalogue.
std::optional<AppLocalizations>& installed() {
  static std::optional<AppLocalizations> catalogue;
  return catalogue;
}

}  // namespace

// The code is kept as a QString because pluralCategory and QLocale take one.
AppLocalizations::AppLocalizations(const MessageTable& table)
    : table_(&table), localeName_(QString::fromLatin1(table.localeName)) {}

QString AppLocalizations::benchAppendedStatus(const QString& name) const {
  return fillTemplate(table_->benchAppendedStatus, {{"name", name}});
}

QString AppLocalizations::benchDeletedStatus(const QString& name) const {
  return fillTemplate(table_->benchDeletedStatus, {{"name", name}});
}

// formatInteger writes plain digits without grouping, so a count of 1234 fills "{count}" as
// "1234".
QString AppLocalizations::benchFillerHeading(std::int64_t count) const {
  return fillTemplate(table_->benchFillerHeading, {{"count", formatInteger(count)}});
}

// The order of the arguments does not matter, because fillTemplate matches placeholders by name.
QString AppLocalizations::benchMeta(const QString& source, const QString& cut,
                                    std::int64_t clips) const {
  return fillTemplate(table_->benchMeta,
                      {{"source", source}, {"cut", cut}, {"clips", formatInteger(clips)}});
}

QString AppLocalizations::benchSilenceHeading(std::int64_t count) const {
  return fillTemplate(table_->benchSilenceHeading, {{"count", formatInteger(count)}});
}

QString AppLocalizations::benchSilenceSub(const QString& seconds) const {
  return fillTemplate(table_->benchSilenceSub, {{"seconds", seconds}});
}

QString AppLocalizations::benchTighten(std::int64_t count) const {
  return fillTemplate(table_->benchTighten, {{"count", formatInteger(count)}});
}

QString AppLocalizations::benchTranscribingPercent(std::int64_t percent) const {
  return fillTemplate(table_->benchTranscribingPercent, {{"percent", formatInteger(percent)}});
}

QString AppLocalizations::drivePublished(const QString& link) const {
  return fillTemplate(table_->drivePublished, {{"link", link}});
}

QString AppLocalizations::elapsedPaused(const QString& elapsed) const {
  return fillTemplate(table_->elapsedPaused, {{"elapsed", elapsed}});
}

QString AppLocalizations::fileSavedAt(const QString& path) const {
  return fillTemplate(table_->fileSavedAt, {{"path", path}});
}

QString AppLocalizations::handoffSubtitle(std::int64_t seconds) const {
  return fillTemplate(table_->handoffSubtitle, {{"seconds", formatInteger(seconds)}});
}

QString AppLocalizations::hoursAgo(std::int64_t hours) const {
  return fillTemplate(table_->hoursAgo, {{"hours", formatInteger(hours)}});
}

QString AppLocalizations::minutesAgo(std::int64_t minutes) const {
  return fillTemplate(table_->minutesAgo, {{"minutes", formatInteger(minutes)}});
}

QString AppLocalizations::msgScrapped(std::int64_t seconds) const {
  return fillTemplate(table_->msgScrapped, {{"seconds", formatInteger(seconds)}});
}

QString AppLocalizations::noMatches(const QString& query) const {
  return fillTemplate(table_->noMatches, {{"query", query}});
}

QString AppLocalizations::recordingsSaveTo(const QString& path) const {
  return fillTemplate(table_->recordingsSaveTo, {{"path", path}});
}

QString AppLocalizations::segmentCount(std::int64_t count) const {
  // Every form writes the count itself: in French and Portuguese the "one" form also
  // covers 0, which must not read "1 segment".
  const char* form = table_->segmentCount.form(pluralCategory(localeName_, count));
  // pluralCategory gives ICU's keyword, for example "many" for 5 in "pl". PluralForms::form falls
  // back to `other` when the table leaves that form null.
  return fillTemplate(form, {{"count", formatInteger(count)}});
}

QString AppLocalizations::segmentN(std::int64_t n) const {
  return fillTemplate(table_->segmentN, {{"n", formatInteger(n)}});
}

QString AppLocalizations::takeNotOpened(const QString& reason) const {
  return fillTemplate(table_->takeNotOpened, {{"reason", reason}});
}

// toStringAsFixed always writes '.', which is then swapped for the locale's decimal sign. With
// value 5.4 and digits 1 under "de", "5.4" becomes "5,4". Digits and the minus sign are not
// localised.
QString AppLocalizations::formatDecimal(double value, int digits) const {
  QString text = QString::fromStdString(base::toStringAsFixed(value, digits));
  return text.replace(QLatin1Char('.'), QLocale(localeName_).decimalPoint());
}

// Unlike systemAppLocalizations, this never falls back to another language. "pt-BR" finds the "pt"
// table, while a tag whose language has no table throws.
AppLocalizations lookupAppLocalizations(const QString& languageTag) {
  const MessageTable* table = tableFor(languageCodeOf(languageTag));
  if (table == nullptr) {
    throw base::Failure(
        "AppLocalizations.delegate failed to load unsupported locale \"" +
        languageTag.toStdString() +
        "\". The catalogue has no table for this language, which is a fault of the step "
        "that generated it.");
  }
  return AppLocalizations(*table);
}

// The same lookup as lookupAppLocalizations without the throw, so a caller can test a tag before
// asking for its catalogue.
bool isSupportedLocale(const QString& languageTag) {
  return tableFor(languageCodeOf(languageTag)) != nullptr;
}

// Built once, on first call, in kTables' order.
const QStringList& catalogueLanguages() {
  static const QStringList languages = [] {
    QStringList codes;
    for (const MessageTable* table : kTables) codes << QString::fromLatin1(table->localeName);
    return codes;
  }();
  return languages;
}

// "en" is placed first and skipped when the loop reaches it, giving en, de, es, fr and so on.
// resolveLanguage returns the first entry when nothing matches, which makes English the fallback.
const QStringList& brevantaSupportedLocales() {
  static const QStringList locales = [] {
    QStringList codes{QStringLiteral("en")};
    for (const QString& code : catalogueLanguages()) {
      if (code != codes.first()) codes << code;
    }
    return codes;
  }();
  return locales;
}

// System languages ["sv-SE", "de-DE"] give "de", and a list with no supported language gives "en".
// Every code in the supported list has a table, so the lookup does not throw here.
AppLocalizations systemAppLocalizations() {
  return lookupAppLocalizations(
      resolveLanguage(QLocale::system().uiLanguages(), brevantaSupportedLocales()));
}

// Assigning nullopt destroys the stored catalogue. Pointers from installedAppLocalizations and
// references from l10n() into it then no longer name a live object.
void installAppLocalizations(std::optional<AppLocalizations> catalogue) {
  installed() = std::move(catalogue);
}

const AppLocalizations* installedAppLocalizations() {
  return installed() ? &*installed() : nullptr;
}

// The English fallback is built on the first call, so a screen always receives some catalogue.
const AppLocalizations& l10n() {
  static const AppLocalizations english(appLocalizationsEn);
  const AppLocalizations* current = installedAppLocalizations();
  return current != nullptr ? *current : english;
}

}  // namespace ui
