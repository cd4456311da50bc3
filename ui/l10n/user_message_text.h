#pragma once

#include <QString>

namespace core {
class UserMessage;
}

namespace ui {

class AppLocalizations;

// The text a screen shows for a store's message: a literal text unchanged (it wins over a
// code), a fixed message in the catalogue's language. A scrap notice without an argument
// counts 10 seconds.
QString localize(const core::UserMessage& message, const AppLocalizations& catalogue);

}  // namespace ui
