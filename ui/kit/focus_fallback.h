#pragma once

class QWidget;

namespace ui {

// Whether Tab could give `widget` the focus now: it takes Tab focus and is enabled and shown.
bool canTakeTabFocus(const QWidget& widget);

// Gives the focus to `control` when it can take it, else to the nearest control before it in
// the Tab chain that can: the one the user came from, in the same part of the window, where
// Qt would go on to the next one and leave the area. The focus ring shows as it did.
void focusControlOrOneBefore(QWidget& control);

}  // namespace ui
