/*
 * Picks a count message's form by ICU keyword, using `other` for any unknown keyword or any form a
 * language leaves null.
 */
#include "ui/l10n/message_table.h"

namespace ui {

const char* PluralForms::form(std::string_view category) const {
  const char* chosen = nullptr;
  if (category == "zero") chosen = zero;
  if (category == "one") chosen = one;
  if (category == "two") chosen = two;
  if (category == "few") chosen = few;
  if (category == "many") chosen = many;
  return chosen != nullptr ? chosen : other;
}

}  // namespace ui
