#pragma once

#include <cstdint>
#include <string>

#include <QString>

namespace ui {

// ICU's plural keyword ("zero", "one", "two", "few", "many" or "other") for an integer count
// in a language ("pl", "fr"). Any thread.
std::string pluralCategory(const QString& languageCode, std::int64_t count);

}  // namespace ui
