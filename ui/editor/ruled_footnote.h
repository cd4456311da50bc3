#pragma once

#include <QWidget>

#include "ui/kit/paragraph.h"

namespace ui::editor::detail {

// A footnote of the editor's side panels: a hairline along its top edge, then `paddingTop`
// pixels, then the note in its style, wrapped to the width.
class RuledFootnote final : public QWidget {
 public:
  RuledFootnote(const QString& text, int paddingTop, Paragraph::StyleOf style, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace ui::editor::detail
