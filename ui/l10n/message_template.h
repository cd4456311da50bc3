#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>

#include <QString>

// Filling the catalogue's templates.
namespace ui {

using TemplateArgument = std::pair<std::string_view, QString>;

// `utf8Template` with every "{name}" of a given argument replaced by its value, in one pass,
// so a value that itself contains "{…}" is never expanded again. A placeholder without an
// argument stays as it is.
QString fillTemplate(const char* utf8Template, std::initializer_list<TemplateArgument> arguments);

// An integer argument: plain Western digits, no grouping, "-" for negatives.
QString formatInteger(std::int64_t value);

}  // namespace ui
