/*
 * Builds a vertical scrolling column. A content widget with a zero-margin layout sits in a
 * frameless scroll area that never scrolls sideways, and its vertical bar is restyled whenever the
 * theme changes. Helpers find the content again through the owner's direct scroll area child and
 * measure its full, unscrolled height.
 */
#include "ui/kit/scroll_column.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "ui/kit/appearance.h"

namespace ui {

namespace {

void applyScrollBarStyle(QScrollBar& bar) {
  // On the bar alone: a sheet on its area would reach every widget inside.
  const QColor handle = withOpacity(currentTheme().scheme.outline, 0.45);
  // Zero-height add and sub lines remove the arrow buttons, leaving only the handle on a
  // transparent track.
  bar.setStyleSheet(
      QStringLiteral("QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }"
                     "QScrollBar::handle:vertical { background: %1;"
                     " border-radius: 3px; min-height: 32px; margin: 0 1px 0 1px; }"
                     "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                     "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical"
                     " { background: transparent; }")
          .arg(styleSheetColour(handle)));
}

}  // namespace

void styleScrollBar(QScrollBar& bar) {
  applyScrollBarStyle(bar);
  // The sheet is applied again through followThemeChanges, so the handle colour follows the theme.
  followThemeChanges(bar, [&bar] { applyScrollBarStyle(bar); });
}

QScrollArea* scrollArea(QWidget* content, QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  scroll->setFrameShape(QFrame::NoFrame);
  // A resizable widget takes the viewport's width, so content that wraps fits that width.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(content);
  // Tab goes to the controls inside, and the area scrolls to show each; a stop on the area
  // itself would ring the whole column.
  scroll->setFocusPolicy(Qt::NoFocus);
  styleScrollBar(*scroll->verticalScrollBar());
  return scroll;
}

QVBoxLayout* scrollingColumn(QWidget& owner) {
  // The content has no parent until setWidget takes it into the scroll area.
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* layout = new QVBoxLayout(&owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scrollArea(content));
  // The inner column is returned for the caller to fill, not the owner's outer layout.
  return column;
}

QWidget* scrollingContent(const QWidget& owner) {
  // Only direct children are searched, so a scroll area nested inside the content is not found.
  const auto* scroll = owner.findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
  return scroll == nullptr ? nullptr : scroll->widget();
}

int unscrolledHeight(const QWidget& owner) {
  const QWidget* content = scrollingContent(owner);
  if (content == nullptr) return 0;
  // Content with a height-for-width answers at its current width. This gives the full height even
  // when the scroll area shows less of it.
  return content->hasHeightForWidth() ? content->heightForWidth(content->width())
                                      : content->sizeHint().height();
}

}  // namespace ui
