#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Matching the user's preferred languages against the languages we ship.
namespace ui {

// The lower-case language subtag of a BCP 47 or POSIX tag ("pt-BR" → "pt", "zh_Hant_TW" →
// "zh", "de_CH.UTF-8" → "de"), with deprecated codes replaced ("iw" → "he", "in" → "id").
QString languageCodeOf(QStringView tag);

// The first of `supported` (language codes) whose code is the language of the earliest entry
// of `preferred` that has a match; `supported.first()` when none matches. `supported` must
// not be empty.
QString resolveLanguage(const QStringList& preferred, const QStringList& supported);

}  // namespace ui
