/*
 * Provides the widgets the settings column is built from: titled groups, label-and-control rows,
 * footnotes and body labels, each in a freshly made box without a parent that the caller's layout
 * takes over. Text styles are passed as functions that read the current theme rather than as fixed
 * values.
 */
#include "ui/settings/settings_blocks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/kit/appearance.h"
#include "ui/kit/styled_label.h"

namespace ui::settings::detail {
namespace {

constexpr int kGroupSpaceBelow = 22;
constexpr int kTitleSpaceBelow = 8;
constexpr qreal kTitleLetterSpacing = 1.1;
constexpr int kRowPadding = 4;

// A zero-spacing vertical layout installed on `owner` with the given margins.
QVBoxLayout* column(QWidget* owner, const QMargins& margins) {
  auto* layout = new QVBoxLayout(owner);
  layout->setContentsMargins(margins);
  layout->setSpacing(0);
  return layout;
}

}  // namespace

QWidget* group(const QString& title, std::initializer_list<QWidget*> contents) {
  auto* box = new QWidget;
  QVBoxLayout* layout = column(box, QMargins(0, 0, 0, kGroupSpaceBelow));
  // Only the shown title is upper-cased; the accessible name below keeps the original text.
  QLabel* heading = styledLabel(title.toUpper(), [] {
    const BrevantaTheme& theme = currentTheme();
    TextStyle style = theme.textStyle(theme.typeScale.labelSmall);
    style.letterSpacing = kTitleLetterSpacing;
    style.color = theme.scheme.outline;
    return style;
  }, box);
  heading->setAccessibleName(title);
  layout->addWidget(heading);
  layout->addSpacing(kTitleSpaceBelow);
  for (QWidget* content : contents) layout->addWidget(content);
  return box;
}

QWidget* row(const QString& label, QWidget* control) {
  auto* box = new QWidget;
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(0, kRowPadding, 0, kRowPadding);
  layout->setSpacing(12);
  // bodyLabel makes the label without a parent, so it is given the box here.
  QLabel* text = bodyLabel(label);
  text->setParent(box);
  text->setWordWrap(true);
  layout->addWidget(text, 1, Qt::AlignVCenter);
  layout->addWidget(control, 0, Qt::AlignVCenter);
  // Naming the control after the label replaces any accessible name set on it before.
  control->setAccessibleName(label);
  return box;
}

TextStyle footnoteStyle() {
  const BrevantaTheme& theme = currentTheme();
  TextStyle style = theme.textStyle(theme.typeScale.bodySmall);
  style.color = theme.scheme.outline;
  return style;
}

QWidget* footnote(const QString& text, int spaceAbove) {
  auto* box = new QWidget;
  // footnoteStyle is passed as a function, not as its result, like the style lambdas elsewhere.
  QLabel* note = styledLabel(text, footnoteStyle, box);
  note->setWordWrap(true);
  column(box, QMargins(0, spaceAbove, 0, 0))->addWidget(note);
  return box;
}

QLabel* bodyLabel(const QString& text) {
  return styledLabel(text, typeScaleStyle(&TypeScale::bodyMedium));
}

}  // namespace ui::settings::detail
