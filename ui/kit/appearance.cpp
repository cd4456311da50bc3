/*
 * Keeps the one installed theme and a list of restyle callbacks in function-local statics, and
 * turns a theme into the application's font, palette and style sheet. installTheme first records
 * the platform's window colour, then stores the theme, applies font, palette and style sheet, runs
 * every registered callback and asks each widget to repaint. followThemeChanges adds a callback
 * under a fresh id and erases it when its owner is destroyed. currentTheme and editorPalette fall
 * back to light values while nothing is installed.
 */
#include "ui/kit/appearance.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include "ui/kit/guarded.h"

namespace ui {
namespace {

// Empty until the first installTheme; a function-local static, so it exists on first use whatever
// the order of static initialisation.
std::optional<BrevantaTheme>& installed() {
  static std::optional<BrevantaTheme> theme;
  return theme;
}

// The id, not the position in the vector, names a follower, since entries before it may be erased
// at any time.
struct ThemeFollower {
  std::uint64_t id;
  std::function<void()> restyle;
};

std::vector<ThemeFollower>& themeFollowers() {
  static std::vector<ThemeFollower> followers;
  return followers;
}

void restyleFollowers() {
  // A copy: restyling may make widgets that follow too, or end some.
  const std::vector<ThemeFollower> followers = themeFollowers();
  for (const ThemeFollower& follower : followers) {
    // A copied follower runs only while its id is still in the live list: an earlier callback may
    // have destroyed its owner, whose destroyed handler erased it.
    const auto alive = [&](const ThemeFollower& f) { return f.id == follower.id; };
    if (std::none_of(themeFollowers().begin(), themeFollowers().end(), alive)) continue;
    // guarded logs an exception from one callback, so the followers after it still run.
    guarded(follower.restyle, "restyle for the theme")();
  }
}

// Captured on first use, which installTheme makes sure happens before our own palette
// replaces the platform's.
QColor platformWindowColour() {
  static const QColor colour = QGuiApplication::palette().color(QPalette::Window);
  return colour;
}

// Several roles share one colour: surface for Base and Button, onSurface for the text roles, the
// line colour for Mid and Midlight, the outline for Dark and Shadow.
QPalette paletteOf(const BrevantaTheme& theme) {
  const ColorScheme& scheme = theme.scheme;
  QPalette palette;
  palette.setColor(QPalette::Window, theme.scaffoldBackground);
  palette.setColor(QPalette::WindowText, scheme.onSurface);
  palette.setColor(QPalette::Base, scheme.surface);
  palette.setColor(QPalette::AlternateBase, scheme.surfaceContainerHighest);
  palette.setColor(QPalette::Text, scheme.onSurface);
  palette.setColor(QPalette::PlaceholderText, theme.muted);
  palette.setColor(QPalette::Button, scheme.surface);
  palette.setColor(QPalette::ButtonText, scheme.onSurface);
  palette.setColor(QPalette::BrightText, scheme.onPrimary);
  palette.setColor(QPalette::Highlight, scheme.primary);
  palette.setColor(QPalette::HighlightedText, scheme.onPrimary);
  palette.setColor(QPalette::Link, scheme.primary);
  palette.setColor(QPalette::ToolTipBase, theme.tooltip.background);
  palette.setColor(QPalette::ToolTipText, theme.tooltip.text.color);
  palette.setColor(QPalette::Mid, theme.line);
  palette.setColor(QPalette::Midlight, theme.line);
  palette.setColor(QPalette::Dark, scheme.outline);
  palette.setColor(QPalette::Shadow, scheme.outline);
  // Only the Disabled group of these three text roles gets its own colour, onSurface at 0.38
  // opacity; other roles use one colour in every group.
  for (const QPalette::ColorRole role :
       {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::Disabled, role, withOpacity(scheme.onSurface, 0.38));
  }
  return palette;
}

// Stock widgets that the screens use as they are: tool tips and text fields.
QString styleSheetOf(const BrevantaTheme& theme) {
  const TooltipStyle& tip = theme.tooltip;
  const InputFieldStyle& field = theme.inputField;
  const QMarginsF fieldPadding = theme.density.fieldPadding(field.contentPadding);
  // Two-string arg fills %1 and %2 at once; each later arg fills the lowest marker left, so the
  // call order must follow %3 to %14. Padding passes top as the vertical and left as the
  // horizontal value.
  return QStringLiteral(
             "QToolTip { background-color: %1; color: %2; border: none; border-radius: %3px;"
             " padding: %4px %5px; font-size: %6px; }"
             "QLineEdit, QPlainTextEdit, QTextEdit { background: transparent; color: %7;"
             " border: %8px solid %9; border-radius: %10px; padding: %11px %12px;"
             " selection-background-color: %13; selection-color: %14; }")
      .arg(styleSheetColour(tip.background), styleSheetColour(tip.text.color))
      .arg(tip.radius)
      .arg(tip.padding.top())
      .arg(tip.padding.left())
      .arg(tip.text.size)
      .arg(styleSheetColour(theme.scheme.onSurface))
      .arg(field.borderWidth)
      .arg(styleSheetColour(field.border))
      .arg(field.radius)
      .arg(fieldPadding.top())
      .arg(fieldPadding.left())
      .arg(styleSheetColour(theme.scheme.primary), styleSheetColour(theme.scheme.onPrimary));
}

}  // namespace

// Each channel is an integer from 0 to 255, alpha included: opaque red gives "rgba(255, 0, 0,
// 255)".
QString styleSheetColour(const QColor& colour) {
  return QStringLiteral("rgba(%1, %2, %3, %4)")
      .arg(colour.red())
      .arg(colour.green())
      .arg(colour.blue())
      .arg(colour.alpha());
}

// The name is lowercased first, so "Adwaita:Dark" matches too. Otherwise HSL lightness decides: a
// window colour of #303030 has about 0.19 and counts as dark, while exactly 0.5 counts as light.
Brightness desktopBrightness(const QColor& windowColour, const QString& gtkTheme) {
  const QString variant = gtkTheme.toLower();
  if (variant.endsWith(QLatin1String(":dark")) || variant.endsWith(QLatin1String("-dark"))) {
    return Brightness::dark;
  }
  return windowColour.lightnessF() < 0.5 ? Brightness::dark : Brightness::light;
}

Brightness systemBrightness() {
  return desktopBrightness(platformWindowColour(), qEnvironmentVariable("GTK_THEME"));
}

void installTheme(const BrevantaTheme& theme) {
  // Called only for its effect: the colour must be captured before setPalette below replaces the
  // application palette, or systemBrightness would judge our own theme's window colour.
  platformWindowColour();
  // Stored before the followers run, so a callback that reads currentTheme sees the new theme.
  installed() = theme;
  QApplication::setFont(fontOf(theme.fontFamilies, theme.typeScale.bodyMedium.size));
  QApplication::setPalette(paletteOf(theme));
  qApp->setStyleSheet(styleSheetOf(theme));
  restyleFollowers();
  // Painted widgets ask the theme as they paint; not all of them hear of a new palette.
  for (QWidget* widget : QApplication::allWidgets()) widget->update();
}

void followThemeChanges(QObject& owner, std::function<void()> restyle) {
  static std::uint64_t lastId = 0;
  // Ids count up from 1 and are never handed out twice, so the erase below removes only this
  // follower.
  const std::uint64_t id = ++lastId;
  themeFollowers().push_back({id, std::move(restyle)});
  // The lambda has no context object; it runs when the owner is destroyed and erases the entry by
  // id.
  QObject::connect(&owner, &QObject::destroyed, [id] {
    std::erase_if(themeFollowers(), [id](const ThemeFollower& f) { return f.id == id; });
  });
}

const BrevantaTheme& currentTheme() {
  if (installed()) return *installed();
  // Built once on the first call without an installed theme, and reused after that.
  static const BrevantaTheme light = brevantaTheme(Brightness::light);
  return light;
}

const EditorPalette& editorPalette() {
  // With no theme installed, a null pointer makes editorPaletteOf answer the light palette.
  return editorPaletteOf(installed() ? &*installed() : nullptr);
}

const EditorPalette& editorPaletteOf(const BrevantaTheme* theme) {
  return theme != nullptr ? theme->editor : EditorPalette::light();
}

}  // namespace ui
