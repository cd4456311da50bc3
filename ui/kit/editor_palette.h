#pragma once

#include <optional>

#include <QColor>
#include <QFont>

#include "ui/kit/text_style.h"

namespace ui {

// The editor's own fifteen colours and its three text styles. Both palettes are constants.
struct EditorPalette {
  QColor paper;       // window background
  QColor surface;     // header and rail surfaces
  QColor panel;       // recessed panels, bin, status bar, key caps
  QColor ink;         // primary text
  QColor inkSoft;     // secondary text
  QColor inkFaint;    // faint text
  QColor rule;        // hairlines and borders
  QColor accent;      // record red, playhead, selection
  QColor accentDeep;  // accent under the pointer
  QColor ok;          // success (the autosaved note)
  QColor thumbBlank;  // placeholder behind thumbnails and the preview
  QColor filmEdge;    // edge of the sprocket strip
  QColor tabFill;     // unselected chapter tab
  QColor wave;        // waveform bars
  QColor tick;        // ruler ticks

  static const EditorPalette& light();
  static const EditorPalette& dark();

  // The small label style: inkSoft, 9.5 px, weight 600, letter spacing 1.33.
  TextStyle eyebrow() const;
  // Monospaced, tabular figures; ink, weight 400 and no letter spacing unless given.
  TextStyle mono(qreal size, std::optional<QColor> color = std::nullopt,
                 std::optional<qreal> letterSpacing = std::nullopt,
                 std::optional<int> weight = std::nullopt) const;
  // Serif; ink and weight 400 unless given; font style and line height only when given.
  TextStyle serif(qreal size, std::optional<QColor> color = std::nullopt,
                  std::optional<qreal> height = std::nullopt,
                  std::optional<QFont::Style> fontStyle = std::nullopt,
                  std::optional<int> weight = std::nullopt) const;

  bool operator==(const EditorPalette&) const = default;
};

}  // namespace ui
