#include "ui/editor/key_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/ai_key/byo_key_panel.h"
#include "ui/editor/outside_click_barrier.h"
#include "ui/kit/appearance.h"
#include "ui/kit/styled_label.h"
#include "ui/kit/themed_button.h"
#include "ui/l10n/app_localizations.h"

namespace ui::editor::detail {
namespace {

constexpr int kContentWidth = 420;
constexpr int kPadding = 24;

}  // namespace

KeyDialog::KeyDialog(services::AiKeyStore& keys, QWidget* parent) : QDialog(parent) {
  const BrevantaTheme& theme = currentTheme();
  const AppLocalizations& texts = l10n();
  setWindowTitle(texts.byokTitle());
  QPalette background = palette();
  background.setColor(QPalette::Window, theme.dialog.background);
  setPalette(background);
  setAutoFillBackground(true);

  auto* title = styledLabel(texts.byokTitle(), theme.dialog.title);
  title->setWordWrap(true);
  auto* body = styledLabel(texts.byokBody(), theme.textStyle(theme.typeScale.bodyMedium));
  body->setWordWrap(true);
  auto* content = new QWidget;
  content->setFixedWidth(kContentWidth);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(body);
  column->addSpacing(12);
  column->addWidget(new BYOKeyPanel(keys));

  auto* done = new ThemedButton(ButtonVariant::text, texts.doneButton());
  done->setAccessibleName(texts.doneButton());
  connect(done, &QAbstractButton::clicked, this, &QDialog::accept);
  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  actions->addWidget(done);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  layout->setSpacing(16);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(title);
  layout->addWidget(content);
  layout->addLayout(actions);
}

void KeyDialog::showEvent(QShowEvent* event) {
  if (barrier_ == nullptr && parentWidget() != nullptr) {
    barrier_ = new OutsideClickBarrier(*this, *parentWidget()->window());
  }
  QDialog::showEvent(event);
}

}  // namespace ui::editor::detail
