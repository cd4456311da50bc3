#include "ui/l10n/plural_category.h"

#include <map>
#include <memory>
#include <mutex>

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

namespace ui {
namespace {

// Rules are parsed once per language and shared; PluralRules::select is const and safe to
// call from several threads.
const icu::PluralRules* rulesFor(const QString& languageCode) {
  static std::mutex mutex;
  static std::map<QString, std::unique_ptr<icu::PluralRules>> rulesByLanguage;
  const std::lock_guard lock(mutex);
  auto found = rulesByLanguage.find(languageCode);
  if (found == rulesByLanguage.end()) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::PluralRules> rules(
        icu::PluralRules::forLocale(icu::Locale(languageCode.toLatin1().constData()), status));
    if (U_FAILURE(status)) rules.reset();
    found = rulesByLanguage.emplace(languageCode, std::move(rules)).first;
  }
  return found->second.get();
}

}  // namespace

std::string pluralCategory(const QString& languageCode, std::int64_t count) {
  const icu::PluralRules* rules = rulesFor(languageCode);
  // Without rules every count takes the general form, which every language has.
  if (rules == nullptr) return "other";
  std::string keyword;
  rules->select(static_cast<double>(count)).toUTF8String(keyword);
  return keyword;
}

}  // namespace ui
