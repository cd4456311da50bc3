/*
 * Reduces language tags to their language code and picks the first supported language from a
 * preference list.
 */
#include "ui/l10n/locale_resolution.h"

#include <array>
#include <utility>

namespace ui {
namespace {

// Language codes that were replaced; a platform may still report the old ones.
constexpr std::array<std::pair<const char*, const char*>, 5> kReplacedLanguageCodes{
    {{"in", "id"}, {"iw", "he"}, {"ji", "yi"}, {"jw", "jv"}, {"mo", "ro"}}};

}  // namespace

// The scan stops at the first '-', '_', '.' or '@', so "de_CH.UTF-8" yields "de". An empty tag
// yields "". The deprecated codes are matched after lower-casing, so "IW" also becomes "he".
QString languageCodeOf(QStringView tag) {
  qsizetype end = 0;
  while (end < tag.size() && tag[end] != u'-' && tag[end] != u'_' && tag[end] != u'.' &&
         tag[end] != u'@') {
    ++end;
  }
  const QString code = tag.first(end).toString().toLower();
  for (const auto& [old, current] : kReplacedLanguageCodes) {
    if (code == QLatin1String(old)) return QString::fromLatin1(current);
  }
  return code;
}

// The order of `preferred` decides the result. For ["fr-CA", "de"] against [en, de, fr], the
// answer is "fr".
QString resolveLanguage(const QStringList& preferred, const QStringList& supported) {
  for (const QString& tag : preferred) {
    const QString code = languageCodeOf(tag);
    if (supported.contains(code)) return code;
  }
  return supported.first();
}

}  // namespace ui
