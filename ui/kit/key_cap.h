#pragma once

#include <QColor>
#include <QMarginsF>
#include <QWidget>

#include "ui/kit/text_style.h"

namespace ui {

struct BrevantaTheme;
struct EditorPalette;

// The two places that show keys.
enum class KeyCapKind {
  statusBar,  // the editor's status bar legends
  settings,   // the hot key rows of the settings screen
};

// How a key cap looks.
struct KeyCapStyle {
  TextStyle text;
  QMarginsF padding;
  QColor fill;
  QColor border;  // 1 pixel, inside the edge
  qreal radius = 4;

  // The editor's status bar: mono 11 in inkSoft, 5 × 1 px padding, panel fill, rule border,
  // radius 4.
  static KeyCapStyle statusBar(const EditorPalette& palette);
  // Settings: mono 12.5 with letter spacing 1, 8 × 2 px padding, the highest surface container
  // at 40 %, the divider colour's border, radius 5.
  static KeyCapStyle settings(const BrevantaTheme& theme);
  static KeyCapStyle of(KeyCapKind kind, const BrevantaTheme& theme);
};

// A key or key combination ("⌥⌘P", "⌫", "Space") drawn as a cap in the current theme. The
// Backspace sign "⌫" is drawn in the theme's text face, as monospaced faces draw it tiny.
class KeyCap : public QWidget {
 public:
  KeyCap(const QString& keys, KeyCapKind kind, QWidget* parent = nullptr);

  void setKeys(const QString& keys);
  const QString& keys() const { return keys_; }
  KeyCapStyle capStyle() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QString keys_;
  KeyCapKind kind_;
};

}  // namespace ui
