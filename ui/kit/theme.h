#pragma once

#include <QColor>
#include <QMarginsF>
#include <QStringList>

#include "ui/kit/editor_palette.h"
#include "ui/kit/text_style.h"
#include "ui/kit/tokens.h"

// The application theme in a light and a dark variant: the colour scheme, the type scale and
// the metrics of every kind of control. Sizes are logical pixels.
namespace ui {

struct ButtonStyle {
  qreal textSize = 12.5;
  int weight = 500;
  QMarginsF padding{13, 7, 13, 7};
  qreal minimumWidth = 0;
  qreal minimumHeight = 30;
  qreal radius = 8;
  VisualDensity density{-2, -2};
  // A 1-pixel side of the line colour, drawn inside the shape's edge.
  bool outlined = false;

  // The button's size around content of `content` size, at its density.
  QSizeF size(QSizeF content) const;
};

struct AppBarStyle {
  QColor background;
  QColor bottomLine;  // 1 pixel along the bottom edge
  qreal iconSize = 19;
  QColor iconColor;
  bool centerTitle = false;
  qreal toolbarHeight = 46;
  TextStyle title;
};

struct DividerStyle {
  QColor color;
  qreal space = 1;
  qreal thickness = 1;
};

struct SwitchStyle {
  QColor thumb;  // in every state
  QColor trackSelected;
  QColor trackUnselected;
  QColor trackOutline;  // transparent
};

struct SegmentedButtonStyle {
  qreal textSize = 12;
  int weight = 600;
  QColor selectedBackground;
  QColor selectedForeground;
  QColor foreground;
  QMarginsF padding{12, 0, 12, 0};
  QColor side;
  VisualDensity density{-2, -2};
};

struct IconButtonStyle {
  QColor foreground;
  qreal iconSize = 19;
  VisualDensity density{-2, -2};
};

struct InputFieldStyle {
  TextStyle label;  // label and hint
  bool dense = true;
  QMarginsF contentPadding{12, 9, 12, 9};
  QColor border;
  qreal borderWidth = 1;
  qreal radius = 8;
  qreal gapPadding = 4;
  bool filled = false;
};

struct CardStyle {
  QColor color;
  qreal elevation = 0;
  qreal margin = 0;
  qreal radius = 12;
  QColor side;
};

struct DialogStyle {
  QColor background;
  qreal elevation = 0;
  qreal radius = 14;
  QColor side;
  TextStyle title;
};

struct ListTileStyle {
  bool dense = true;
  qreal contentPadding = 0;
  qreal minimumVerticalPadding = 4;
};

struct TooltipStyle {
  QMarginsF padding{9, 5, 9, 5};
  QColor background;
  qreal radius = 6;
  TextStyle text;
};

struct SnackBarStyle {
  QColor background;
  TextStyle text;
  qreal radius = 8;
  bool floating = true;
};

struct BrevantaTheme {
  Brightness brightness;
  ColorScheme scheme;  // primary and on-primary are the brand's
  VisualDensity density;
  TypeScale typeScale;
  QStringList fontFamilies;
  QColor line;   // outline-variant at 70 %
  QColor muted;  // on-surface-variant
  QColor scaffoldBackground;
  EditorPalette editor;

  AppBarStyle appBar;
  DividerStyle divider;
  SwitchStyle switchStyle;
  SegmentedButtonStyle segmentedButton;
  ButtonStyle textButton;
  ButtonStyle outlinedButton;
  ButtonStyle filledButton;
  IconButtonStyle iconButton;
  InputFieldStyle inputField;
  CardStyle card;
  DialogStyle dialog;
  ListTileStyle listTile;
  TooltipStyle tooltip;
  SnackBarStyle snackBar;

  // A step of the type scale in the theme's families and on-surface colour.
  TextStyle textStyle(const TypeScale::Style& step) const;
  TextStyle textStyle(qreal size, int weight, QColor color) const;
};

// The application theme for a brightness.
BrevantaTheme brevantaTheme(Brightness brightness);

// `colour` with its alpha multiplied by `opacity` (0…1).
QColor withOpacity(QColor colour, qreal opacity);

}  // namespace ui
