#include "tests/support/unnamed_controls.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QMetaEnum>
#include <QWidget>

namespace testing_support {
namespace {

bool isInteractive(const QAccessibleInterface& node) {
  switch (node.role()) {
    case QAccessible::Button:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::PageTab:
    case QAccessible::MenuItem:
    case QAccessible::Link:
    case QAccessible::ListItem:
    case QAccessible::TreeItem:
    case QAccessible::EditableText:
      return true;
    default:
      return false;
  }
}

void visit(QAccessibleInterface& node, std::vector<std::string>& found) {
  QString before;
  for (int i = 0; i < node.childCount(); ++i) {
    QAccessibleInterface* child = node.child(i);
    if (child == nullptr || !child->isValid() || child->state().invisible) continue;
    const QString name = child->text(QAccessible::Name).trimmed();
    if (isInteractive(*child) && name.isEmpty()) {
      const char* role = QMetaEnum::fromType<QAccessible::Role>().valueToKey(child->role());
      found.push_back(role + before.toStdString());
    }
    if (!name.isEmpty()) before = QStringLiteral(" after '%1'").arg(name);
    visit(*child, found);
  }
}

}  // namespace

std::vector<std::string> unnamedControls(QWidget& root) {
  std::vector<std::string> found;
  if (QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&root)) {
    visit(*node, found);
  }
  return found;
}

}  // namespace testing_support
