/*
 * Builds the permission screen once and refreshes it in `sync` from the store. Both permission
 * rows share one grant action. The other buttons open the screen-recording settings, relaunch, or
 * run the store's `init` again to check once more. Which panel shows depends on the screen
 * permission alone; the microphone permission only changes its own row. Every button's store call
 * goes through `runAction`.
 */
#include "ui/palette/permission_walkthrough.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/recorder/recorder_store.h"
#include "ui/kit/appearance.h"
#include "ui/kit/async_action.h"
#include "ui/kit/guarded.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/styled_label.h"
#include "ui/kit/themed_button.h"
#include "ui/kit/wrap_layout.h"
#include "ui/l10n/app_localizations.h"
#include "ui/l10n/user_message_text.h"
#include "ui/palette/permission_row.h"

namespace ui::palette::detail {
namespace {

// The box around the steps: a rounded panel in the highest surface container colour.
class StepsPanel final : public QWidget {
 public:
  // The content is placed through the panel's own layout, inset by 12 points on every side.
  explicit StepsPanel(QWidget* content) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(content);
  }

 protected:
  // Paints only the rounded background; the content is a child and paints itself on top.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(currentTheme().scheme.surfaceContainerHighest);
    painter.drawRoundedRect(rect(), 8, 8);
  }
};

// Word-wrapped label used for every block of prose on this screen.
QLabel* paragraph(const QString& text, TextStyleOf style) {
  QLabel* label = styledLabel(text, std::move(style));
  label->setWordWrap(true);
  return label;
}

}  // namespace

PermissionWalkthrough::PermissionWalkthrough(std::shared_ptr<core::RecorderStore> store,
                                             QWidget* parent)
    : QWidget(parent), store_(std::move(store)) {
  buildLayout();
  sync();
}

void PermissionWalkthrough::buildLayout() {
  const AppLocalizations& texts = l10n();
  // Every action is the store's; its failures that the store does not keep are logged.
  const auto grant = [this] {
    ui::runAction(this, store_->requestPermissions(), "permission request");
  };
  screenRow_ = new PermissionRow(texts.permScreenRecording(), grant);
  micRow_ = new PermissionRow(texts.permMicrophone(), grant);

  openSettings_ = new ThemedButton(ButtonVariant::outlined, texts.permOpenSettings());
  quitReopen_ = new ThemedButton(ButtonVariant::filled, texts.permQuitReopen());
  QObject::connect(openSettings_, &QAbstractButton::clicked, this, guarded([this](bool) {
                     ui::runAction(this, store_->openScreenRecordingSettings(), "open settings");
                   }, "open settings"));
  QObject::connect(quitReopen_, &QAbstractButton::clicked, this, guarded([this](bool) {
                     ui::runAction(this, store_->relaunch(), "relaunch");
                   }, "relaunch"));
  auto* stepsButtons = new WrapLayout(12, 12);
  stepsButtons->addWidget(openSettings_);
  stepsButtons->addWidget(quitReopen_);
  // Groups the instructions panel and its two buttons, so `sync` can hide them together.
  screenSteps_ = new QWidget;
  auto* steps = new QVBoxLayout(screenSteps_);
  steps->setContentsMargins(0, 0, 0, 0);
  steps->setSpacing(12);
  steps->addWidget(
      new StepsPanel(paragraph(texts.permScreenSteps(), typeScaleStyle(&TypeScale::bodySmall))));
  steps->addLayout(stepsButtons);

  checkAgain_ = new ThemedButton(ButtonVariant::filled, texts.permCheckAgain());
  QObject::connect(checkAgain_, &QAbstractButton::clicked, this, guarded([this](bool) {
                     // Check again runs the store's `init`; whatever it changes reaches the screen
                     // at the next sync.
                     ui::runAction(this, store_->init(), "permission check");
                   }, "check again"));
  almostThere_ = new QWidget;
  auto* almost = new QVBoxLayout(almostThere_);
  almost->setContentsMargins(0, 0, 0, 0);
  almost->setSpacing(12);
  almost->addWidget(paragraph(texts.permAlmostThere(), typeScaleStyle(&TypeScale::bodySmall)));
  almost->addWidget(checkAgain_, 0, Qt::AlignLeft);

  error_ = paragraph(QString(), [] {
    const BrevantaTheme& theme = currentTheme();
    const TypeScale::Style& body = theme.typeScale.bodyMedium;
    return theme.textStyle(body.size, body.weight, theme.scheme.error);
  });
  // Selectable so the error can be copied.
  error_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  // Widgets are added in their on-screen order, from top to bottom.
  QVBoxLayout* column = scrollingColumn(*this);
  column->addWidget(
      paragraph(texts.permBeforeFirstTake(), typeScaleStyle(&TypeScale::headlineSmall)));
  column->addSpacing(12);
  column->addWidget(paragraph(texts.permExplain(), typeScaleStyle(&TypeScale::bodyMedium)));
  column->addSpacing(20);
  column->addWidget(screenRow_);
  column->addSpacing(8);
  column->addWidget(micRow_);
  column->addSpacing(20);
  column->addWidget(screenSteps_);
  column->addWidget(almostThere_);
  column->addSpacing(12);
  column->addWidget(error_);
  column->addStretch(1);
}

void PermissionWalkthrough::sync() {
  // Only the screen permission picks the panel. For example, with screen capture granted but the
  // microphone not, the almost-there panel shows and the microphone row still reads missing.
  const bool screen = store_->screenGranted();
  screenRow_->setGranted(screen);
  micRow_->setGranted(store_->micGranted());
  screenSteps_->setVisible(!screen);
  almostThere_->setVisible(screen);
  // No error gives an empty string, which hides the label; a localized error that comes out empty
  // hides it too.
  const QString error = store_->error() ? localize(*store_->error(), l10n()) : QString();
  if (error_->text() != error) error_->setText(error);
  error_->setVisible(!error.isEmpty());
}

}  // namespace ui::palette::detail
