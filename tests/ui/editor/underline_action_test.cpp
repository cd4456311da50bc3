/*
 * Checks UnderlineAction's input and colours: it counts taps only once a handler is set, answers a
 * click and Space alike, and switches to the palette's soft ink and accent when compact and
 * highlighted.
 */
#include <QTest>
#include <gtest/gtest.h>

#include "ui/editor/underline_action.h"
#include "ui/kit/appearance.h"

namespace {

using ui::editor::detail::UnderlineAction;

TEST(UnderlineActionTest, AnInertActionIsShownButCannotBePressed) {
  UnderlineAction undo(QStringLiteral("Undo"));
  undo.resize(undo.sizeHint());
  int taps = 0;
  // No handler is set yet, so this click must not count; the expected 2 are the click and the
  // Space after setOnTap.
  QTest::mouseClick(&undo, Qt::LeftButton);
  undo.setOnTap([&] { ++taps; });
  QTest::mouseClick(&undo, Qt::LeftButton);
  QTest::keyClick(&undo, Qt::Key_Space);
  EXPECT_EQ(taps, 2);
  EXPECT_EQ(undo.accessibleName(), "Undo");
}

TEST(UnderlineActionTest, CompactLabelsAreSoftAndHighlightsUnderlineInAccent) {
  const ui::EditorPalette& palette = ui::editorPalette();
  UnderlineAction action(QStringLiteral("Cut here"));
  EXPECT_EQ(action.labelColour(), palette.ink);
  EXPECT_EQ(action.underlineColour(), palette.rule);
  action.setCompact(true);
  action.setHighlighted(true);
  EXPECT_EQ(action.labelColour(), palette.inkSoft);
  EXPECT_EQ(action.underlineColour(), palette.accent);
}

}  // namespace
