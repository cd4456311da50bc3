#pragma once

#include <functional>

#include <QColor>
#include <QString>

#include "ui/kit/theme.h"

// Which theme is in force, and following the desktop's light or dark preference.
namespace ui {

// The desktop's preference from what it tells us: a GTK theme that names a dark variant
// ("Adwaita:dark", "Adwaita-dark") wins; otherwise the lightness of the platform palette's
// window colour decides.
Brightness desktopBrightness(const QColor& windowColour, const QString& gtkTheme);

// The preference of this desktop, from the platform palette (as it was before any theme of
// ours was installed) and GTK_THEME. Main thread only.
Brightness systemBrightness();

// Main thread only. Makes `theme` the current one: the application palette, the default font
// and the look of stock tool tips and input fields follow it, whatever follows theme changes
// is restyled, and every widget repaints.
void installTheme(const BrevantaTheme& theme);

// `colour` as a style sheet writes it: "rgba(r, g, b, a)", each 0…255.
QString styleSheetColour(const QColor& colour);

// Main thread only. Calls `restyle` after every theme installed from now on, for as long as
// `owner` exists: for what a widget took from the theme once (a label's colour, a style
// sheet), where painting does not ask the theme anew. A failure of `restyle` is logged.
void followThemeChanges(QObject& owner, std::function<void()> restyle);

// The installed theme; the light theme when none is installed. Main thread only.
const BrevantaTheme& currentTheme();

// The editor palette of the installed theme; the light palette when none is installed.
const EditorPalette& editorPalette();
// The same for any theme; the light palette for none.
const EditorPalette& editorPaletteOf(const BrevantaTheme* theme);

}  // namespace ui
