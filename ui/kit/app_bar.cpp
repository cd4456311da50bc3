/*
 * Builds a bar of fixed height with a back button centred in a 56 px leading slot and a title that
 * takes the rest, and paints its own background and bottom line. sizeHint adds up the slot, the
 * spacing and the title's width, and takes the height from the theme.
 */
#include "ui/kit/app_bar.h"

#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "ui/kit/appearance.h"
#include "ui/kit/guarded.h"
#include "ui/kit/styled_label.h"
#include "ui/kit/themed_icon_button.h"

namespace ui {
namespace {

// The leading slot is as wide as a standard toolbar's, and the title keeps the standard
// distance from it.
constexpr int kLeadingWidth = 56;
constexpr int kTitleSpacing = 16;

}  // namespace

AppBar::AppBar(const QString& title, const QString& backName, std::function<void()> onBack,
               QWidget* parent)
    : QWidget(parent) {
  const AppBarStyle& style = currentTheme().appBar;
  back_ = new ThemedIconButton(MaterialIcon::arrowBack);
  back_->setGlyphSize(style.iconSize);
  back_->setToolTip(backName);
  back_->setAccessibleName(backName);
  // The title style is read from the theme's app-bar settings each time the lambda runs.
  title_ = styledLabel(title, [] { return currentTheme().appBar.title; });
  title_->setAccessibleName(title);

  auto* leading = new QWidget;
  // Fixed, so the title always starts at 56 + 16 = 72 px, whatever the icon's size.
  leading->setFixedWidth(kLeadingWidth);
  auto* leadingLayout = new QHBoxLayout(leading);
  leadingLayout->setContentsMargins(0, 0, 0, 0);
  leadingLayout->addWidget(back_, 0, Qt::AlignCenter);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 1);  // the bottom line is the bar's own
  row->setSpacing(0);
  row->addWidget(leading);
  row->addSpacing(kTitleSpacing);
  row->addWidget(title_, 1, Qt::AlignVCenter);
  // The height is fixed once, at the toolbar height sizeHint reads from the theme when the bar is
  // built.
  setFixedHeight(sizeHint().height());

  connect(back_, &QAbstractButton::clicked, this,
          guarded([onBack = std::move(onBack)](bool) { onBack(); }, "back"));
}

QSize AppBar::sizeHint() const {
  // Example: a title 120 px wide gives a width of 56 + 16 + 120 = 192.
  return {kLeadingWidth + kTitleSpacing + title_->sizeHint().width(),
          static_cast<int>(currentTheme().appBar.toolbarHeight)};
}

void AppBar::paintEvent(QPaintEvent*) {
  const AppBarStyle& style = currentTheme().appBar;
  QPainter painter(this);
  painter.fillRect(rect(), style.background);
  // Drawn in the last pixel row, which the layout's 1 px bottom margin keeps free of children.
  painter.fillRect(QRect(0, height() - 1, width(), 1), style.bottomLine);
}

}  // namespace ui
