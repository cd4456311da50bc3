/*
 * Fills named placeholders in catalogue templates in a single left-to-right pass and formats
 * integer arguments as plain digits.
 */
#include "ui/l10n/message_template.h"

namespace ui {

QString fillTemplate(const char* utf8Template, std::initializer_list<TemplateArgument> arguments) {
  const std::string_view text(utf8Template);
  QString filled;
  filled.reserve(static_cast<qsizetype>(text.size()));
  std::size_t copiedUpTo = 0;
  std::size_t open = text.find('{');
  while (open != std::string_view::npos) {
    // A '{' with no later '}' ends the scan, and the remainder is copied verbatim.
    const std::size_t close = text.find('}', open + 1);
    if (close == std::string_view::npos) break;
    const std::string_view name = text.substr(open + 1, close - open - 1);
    const TemplateArgument* match = nullptr;
    for (const TemplateArgument& argument : arguments) {
      // With duplicate names, the last matching argument wins.
      if (argument.first == name) match = &argument;
    }
    // Literal text is copied only when a placeholder matches, so an unknown "{x}" stays in the
    // pending literal run.
    if (match != nullptr) {
      filled +=
          QString::fromUtf8(text.data() + copiedUpTo, static_cast<qsizetype>(open - copiedUpTo));
      filled += match->second;
      copiedUpTo = close + 1;
    }
    // After an unknown name, the search resumes just past the '{'. In "{{name}", the outer "{name"
    // fails, then "{name}" at index 1 matches, giving "{" followed by the value.
    open = text.find('{', match != nullptr ? close + 1 : open + 1);
  }
  filled +=
      QString::fromUtf8(text.data() + copiedUpTo, static_cast<qsizetype>(text.size() - copiedUpTo));
  return filled;
}

QString formatInteger(std::int64_t value) { return QString::number(static_cast<qlonglong>(value)); }

}  // namespace ui
