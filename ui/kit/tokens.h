#pragma once

#include <QColor>
#include <QFont>
#include <QMarginsF>
#include <QSizeF>
#include <QStringList>

// The shared design tokens (`ZunTheme`) that the application theme builds on. All sizes are
// logical pixels (device-independent), all colours 32-bit ARGB.
namespace ui {

enum class Brightness { light, dark };

// Spacing adjustment of controls in steps of 4 logical pixels; (0, 0) is standard and
// (-2, -2) compact.
struct VisualDensity {
  int horizontal = 0;
  int vertical = 0;

  // A button's size around content of `content` size, given its `padding` and `minimum`
  // size at standard density. A step changes the minimum by 4 pixels and the padding above
  // and below by as much on each side, neither below 0; the padding at the sides only
  // grows, so a compact button keeps the room beside its label. Not rounded.
  QSizeF buttonSize(QSizeF content, QMarginsF padding, QSizeF minimum) const;
  // A text field's padding: a step moves the padding above and below by 2 pixels each,
  // never below 0; the sides keep theirs.
  QMarginsF fieldPadding(QMarginsF padding) const;
};

// The roles of a Material 3 colour scheme that our screens use.
struct ColorScheme {
  QColor primary;
  QColor onPrimary;
  QColor primaryContainer;
  QColor onPrimaryContainer;
  QColor secondaryContainer;
  QColor onSecondaryContainer;
  QColor error;
  QColor onError;
  QColor surface;
  QColor onSurface;
  QColor onSurfaceVariant;
  QColor surfaceContainerHighest;
  QColor inverseSurface;
  QColor onInverseSurface;
  QColor outline;
  QColor outlineVariant;
};

// The Material 3 type scale, sizes in logical pixels.
struct TypeScale {
  struct Style {
    qreal size;
    int weight;  // QFont::Weight values (400 regular, 500 medium, 600 semi-bold)
    qreal letterSpacing;
  };
  Style headlineSmall{24, 400, 0};
  Style titleLarge{22, 400, 0};
  Style titleMedium{16, 500, 0.15};
  Style titleSmall{14, 500, 0.1};
  Style bodyLarge{16, 400, 0.5};
  Style bodyMedium{14, 400, 0.25};
  Style bodySmall{12, 400, 0.4};
  Style labelLarge{14, 500, 0.1};
  Style labelMedium{12, 500, 0.5};
  Style labelSmall{11, 500, 0.5};
};

struct ZunTheme {
  static constexpr QRgb seedColour = 0xFFC13A2A;

  Brightness brightness;
  // Generated from the seed colour (Material 3 tonal spot), with the brand's surface.
  ColorScheme scheme;
  VisualDensity density;
  TypeScale typeScale;
  // Inter, then the platform's default family, then the brand's fallbacks.
  QStringList fontFamilies;

  static ZunTheme light();
  static ZunTheme dark();
};

// Inter, the platform's default family, then the brand's fallbacks and the Debian font that
// stands in for them.
QStringList brandFontFamilies();

// A font of `families` at `size` logical pixels and `weight` (400 regular … 700 bold).
QFont fontOf(const QStringList& families, qreal size, int weight = 400, qreal letterSpacing = 0);

}  // namespace ui
