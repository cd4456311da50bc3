#pragma once

#include <cstdint>
#include <optional>

#include <QString>
#include <QStringList>

#include "ui/l10n/message_table.h"

// The message catalogue: every text the interface shows, in eleven languages.
namespace ui {

// One language's catalogue. A cheap value: it points at a constant table.
// Integer arguments are written in plain Western digits without grouping; text arguments are
// inserted unchanged.
class AppLocalizations {
 public:
  explicit AppLocalizations(const MessageTable& table);

  // The canonical language code, e.g. "de".
  const QString& localeName() const { return localeName_; }

  // One accessor per fixed text, named after its key (appTitle(), benchUndo(), ...).
#define BREVANTA_FIXED_TEXT_ACCESSOR(key) \
  QString key() const { return QString::fromUtf8(table_->key); }
  BREVANTA_FIXED_TEXT_KEYS(BREVANTA_FIXED_TEXT_ACCESSOR)
#undef BREVANTA_FIXED_TEXT_ACCESSOR

  QString benchAppendedStatus(const QString& name) const;
  QString benchDeletedStatus(const QString& name) const;
  QString benchFillerHeading(std::int64_t count) const;
  QString benchMeta(const QString& source, const QString& cut, std::int64_t clips) const;
  QString benchSilenceHeading(std::int64_t count) const;
  QString benchSilenceSub(const QString& seconds) const;
  QString benchTighten(std::int64_t count) const;
  QString benchTranscribingPercent(std::int64_t percent) const;
  QString drivePublished(const QString& link) const;
  QString elapsedPaused(const QString& elapsed) const;
  QString fileSavedAt(const QString& path) const;
  QString handoffSubtitle(std::int64_t seconds) const;
  QString hoursAgo(std::int64_t hours) const;
  QString minutesAgo(std::int64_t minutes) const;
  QString msgScrapped(std::int64_t seconds) const;
  QString noMatches(const QString& query) const;
  QString recordingsSaveTo(const QString& path) const;
  // The form chosen by the plural rules of the catalogue's language.
  QString segmentCount(std::int64_t count) const;
  QString segmentN(std::int64_t n) const;
  QString takeNotOpened(const QString& reason) const;

  // `value` with exactly `digits` decimals (halves away from zero), written with the
  // language's decimal sign: 5.4 is "5.4" in English and "5,4" in German. No grouping.
  QString formatDecimal(double value, int digits) const;

  const MessageTable& table() const { return *table_; }

 private:
  const MessageTable* table_;
  QString localeName_;
};

// The catalogue for a language tag ("de", "pt-BR", "zh_Hant_TW"); only the language code
// counts. Throws base::Failure for a language without a catalogue.
AppLocalizations lookupAppLocalizations(const QString& languageTag);

// Whether a catalogue exists for the tag's language.
bool isSupportedLocale(const QString& languageTag);

// The catalogue's languages in its own order: de, en, es, fr, it, ja, ko, nl, pl, pt, zh.
const QStringList& catalogueLanguages();

// The languages the application declares: English (the fallback) first, then the others
// in the catalogue's order.
const QStringList& brevantaSupportedLocales();

// The catalogue for the system's preferred languages (QLocale::system().uiLanguages()):
// the first supported one, else English.
AppLocalizations systemAppLocalizations();

// Main thread only. Makes `catalogue` the one that l10n() gives to every screen; nullopt
// removes it again.
void installAppLocalizations(std::optional<AppLocalizations> catalogue);

// Main thread only. The installed catalogue, or nullptr when none is installed.
const AppLocalizations* installedAppLocalizations();

// Main thread only. The installed catalogue, or English when none is installed.
const AppLocalizations& l10n();

}  // namespace ui
