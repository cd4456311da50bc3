/*
 * Builds the bring-your-own-key dialog: a wrapped title, a fixed-width column with the wrapped
 * explanation above the key panel, and a Done button at the right that accepts the dialog. Its
 * background takes the theme's dialog colour and is filled again whenever the theme changes. The
 * first time it is shown over a parent, it lays an outside-click barrier over that parent's whole
 * window, and the barrier rejects the dialog on any press outside it.
 */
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

// The dialog's surface, from the installed theme.
void fillWithDialogBackground(QWidget& dialog) {
  QPalette background = dialog.palette();
  background.setColor(QPalette::Window, currentTheme().dialog.background);
  dialog.setPalette(background);
}

}  // namespace

KeyDialog::KeyDialog(services::AiKeyStore& keys, QWidget* parent) : QDialog(parent) {
  const AppLocalizations& texts = l10n();
  setWindowTitle(texts.byokTitle());
  fillWithDialogBackground(*this);
  followThemeChanges(*this, [this] { fillWithDialogBackground(*this); });
  // Lets the palette's Window colour, set just above, be painted behind the children.
  setAutoFillBackground(true);

  auto* title = styledLabel(texts.byokTitle(), [] { return currentTheme().dialog.title; });
  title->setWordWrap(true);
  auto* body = styledLabel(texts.byokBody(), typeScaleStyle(&TypeScale::bodyMedium));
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
  // The dialog takes its layout's size and cannot be resized. With the content fixed at 420 wide,
  // the wrapped labels decide the height.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(title);
  layout->addWidget(content);
  layout->addLayout(actions);
}

void KeyDialog::showEvent(QShowEvent* event) {
  // barrier_ is a QPointer, so it reads null again once the barrier deletes itself after the
  // dialog finishes, and the next show builds a fresh one. Without a parent there is no window to
  // cover, so no barrier is made.
  if (barrier_ == nullptr && parentWidget() != nullptr) {
    // window() gives the parent's top-level window, so the cover spans all of it and not just the
    // parent widget.
    barrier_ = new OutsideClickBarrier(*this, *parentWidget()->window());
  }
  QDialog::showEvent(event);
}

}  // namespace ui::editor::detail
