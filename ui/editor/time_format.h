#pragma once

#include <cstdint>

#include <QString>

namespace ui::editor {

// The editor's time: whole minutes (at least two digits, no hour field), ":", the seconds
// left over with two digits; seconds and minutes are truncated toward zero: 0 → "00:00",
// 59 999 → "00:59", 3 723 500 → "62:03", 6 000 000 → "100:00".
QString tc(std::int64_t milliseconds);

}  // namespace ui::editor
