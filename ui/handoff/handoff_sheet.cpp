/*
 * Builds the hand-off dialog and starts its three export actions. The sheet holds the store and a
 * factory for Drive uploads, and its binding runs sync(), which rewrites the subtitle, the cards'
 * busy state and the error from the store. Each card click spawns a detached coroutine that holds
 * its own store pointer and a QPointer to the sheet's parent. That way the work and its follow-up
 * (reveal, clipboard, snack bar) can finish after the sheet is gone; the sheet only starts them.
 */
#include "ui/handoff/handoff_sheet.h"

#include <cmath>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "base/async.h"
#include "base/desktop_open.h"
#include "ui/app/snack_bar.h"
#include "ui/handoff/drive_publish.h"
#include "ui/handoff/handoff_card.h"
#include "ui/kit/appearance.h"
#include "ui/kit/focus_fallback.h"
#include "ui/kit/guarded.h"
#include "ui/kit/styled_label.h"
#include "ui/l10n/app_localizations.h"
#include "ui/l10n/user_message_text.h"

namespace ui {
namespace handoff::detail {
namespace {

// 460 px of content plus 20 px padding on each side gives a fixed width of 500 px.
constexpr int kContentWidth = 460;
constexpr int kPadding = 20;
constexpr int kSubtitleGap = 4;
constexpr int kCardsGap = 16;
constexpr int kBetweenCards = 10;

using Export = QCoro::Task<std::optional<std::string>> (core::StoryboardStore::*)();

// The store keeps itself alive while it works, so the result is revealed even when the
// sheet has been closed meanwhile. Where nothing can show it, the window says where it is.
QCoro::Task<void> exportAndReveal(std::shared_ptr<core::StoryboardStore> store, Export operation,
                                  QPointer<QWidget> window) {
  // Calls whichever member was passed (exportFile or exportShareFolder); nullopt ends the
  // coroutine without a message.
  const std::optional<std::string> path = co_await ((*store).*operation)();
  // When the reveal reports success, nothing more is done; otherwise the path is told in a snack
  // bar.
  if (!path || co_await base::revealInFileManagerAndWait(*path)) co_return;
  // The QPointer is null once the window is gone, and then nothing is shown.
  if (window) showSnackBar(window, l10n().fileSavedAt(QString::fromStdString(*path)));
}

QCoro::Task<void> publishAndCopyLink(std::shared_ptr<core::StoryboardStore> store,
                                     DriveUpload upload, QPointer<QWidget> window) {
  // Both callbacks are moved into the store; a link comes back only on success.
  const std::optional<std::string> link =
      co_await store->publishToDrive(std::move(upload.publish), std::move(upload.readiness));
  // A failure is the store's error, which the sheet shows.
  if (!link) co_return;
  const QString text = QString::fromStdString(*link);
  // The link is copied even when no window is left to announce it.
  QGuiApplication::clipboard()->setText(text);
  if (window) showSnackBar(window, l10n().drivePublished(text));
}

}  // namespace

HandoffSheet::HandoffSheet(std::shared_ptr<core::StoryboardStore> store,
                           std::function<DriveUpload()> newUpload, QWidget* parent)
    : QDialog(parent), store_(std::move(store)), newUpload_(std::move(newUpload)) {
  buildLayout();
  sync();
}

void HandoffSheet::buildLayout() {
  const AppLocalizations& texts = l10n();
  setWindowTitle(texts.handoffTitle());
  setFixedWidth(kContentWidth + 2 * kPadding);

  plainFile_ = new HandoffCard(MaterialIcon::insertDriveFileOutlined, texts.plainFileTitle(),
                               texts.plainFileWhere(), texts.plainFileDetail(), true, this);
  yourCloud_ = new HandoffCard(MaterialIcon::cloudOutlined, texts.yourCloudTitle(),
                               texts.yourCloudWhere(), texts.yourCloudDetail(), true, this);
  drive_ = new HandoffCard(MaterialIcon::addToDrive, texts.driveCardTitle(),
                           texts.driveCardWhere(), texts.driveCardDetail(), true, this);
  // Made with no action, so it is never enabled and gets no click handler.
  relay_ = new HandoffCard(MaterialIcon::link, texts.relayTitle(), texts.relayWhere(),
                           texts.relayDetail(), false, this);
  connect(plainFile_, &QAbstractButton::clicked, this,
          guarded([this](bool) { exportFile(); }, "export file"));
  connect(yourCloud_, &QAbstractButton::clicked, this,
          guarded([this](bool) { exportShareFolder(); }, "export share folder"));
  connect(drive_, &QAbstractButton::clicked, this,
          guarded([this](bool) { publishToDrive(); }, "publish to Drive"));

  subtitle_ = styledLabel(QString(), typeScaleStyle(&TypeScale::bodySmall), this);
  subtitle_->setWordWrap(true);
  errorBox_ = new QWidget(this);
  // Body-medium text in the scheme's error colour, read from the theme each time the lambda runs.
  error_ = styledLabel(QString(), [] {
    TextStyle style = currentTheme().textStyle(currentTheme().typeScale.bodyMedium);
    style.color = currentTheme().scheme.error;
    return style;
  }, errorBox_);
  error_->setWordWrap(true);
  // Selectable, so the user can copy the error's wording.
  error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* errorLayout = new QVBoxLayout(errorBox_);
  // The top margin matches the gap between cards and disappears when the box is hidden.
  errorLayout->setContentsMargins(0, kBetweenCards, 0, 0);
  errorLayout->addWidget(error_);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  column->setSpacing(0);
  column->addWidget(
      styledLabel(texts.handoffTitle(), typeScaleStyle(&TypeScale::headlineSmall), this));
  column->addSpacing(kSubtitleGap);
  column->addWidget(subtitle_);
  column->addSpacing(kCardsGap);
  for (HandoffCard* card : {plainFile_, yourCloud_, drive_, relay_}) {
    // A gap goes before every card except the first.
    if (card != plainFile_) column->addSpacing(kBetweenCards);
    column->addWidget(card);
  }
  column->addWidget(errorBox_);
  // Height the window gives beyond the contents goes below them, not between the rows.
  column->addStretch(1);
}

void HandoffSheet::sync() {
  const AppLocalizations& texts = l10n();
  const QString subtitle =
      texts.handoffSubtitle(std::llround(static_cast<double>(store_->totalMs()) / 1000.0));
  if (subtitle_->text() != subtitle) subtitle_->setText(subtitle);
  // All three action cards share one flag, so any running export makes all of them busy. The relay
  // card is left out because it has no action.
  for (HandoffCard* card : {plainFile_, yourCloud_, drive_}) card->setBusy(store_->exporting());
  const QString error = store_->error() ? localize(*store_->error(), texts) : QString();
  if (error_->text() != error) error_->setText(error);
  errorBox_->setVisible(!error.isEmpty());
  // The width is fixed, so the height is recomputed for it; the sheet grows when an error shows
  // and shrinks when it clears.
  resize(width(), heightForWidth(width()));
}

void HandoffSheet::exportFile() {
  // The sheet's parent is the opener's window, which can still show the snack bar after the sheet
  // is closed.
  base::spawn(exportAndReveal(store_, &core::StoryboardStore::exportFile, parentWidget()),
              "export file");
}

void HandoffSheet::exportShareFolder() {
  base::spawn(
      exportAndReveal(store_, &core::StoryboardStore::exportShareFolder, parentWidget()),
      "export share folder");
}

void HandoffSheet::publishToDrive() {
  // newUpload_() runs on each click, so every publish gets a fresh upload.
  base::spawn(publishAndCopyLink(store_, newUpload_(), parentWidget()), "publish to Drive");
}

}  // namespace handoff::detail

void showHandoffSheet(QWidget* opener, std::shared_ptr<core::StoryboardStore> store) {
  // Over the opener's window, not the opener itself: a disabled pill (an export runs) would
  // disable the sheet with it, which then takes no key, not even Escape.
  auto* sheet = new handoff::detail::HandoffSheet(std::move(store), handoff::newDriveUpload,
                                                  opener->window());
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  // The opener may be disabled by now (an export runs): the window would then hand the focus
  // to no control at all.
  QObject::connect(sheet, &QDialog::finished, opener, [opener] { focusControlOrOneBefore(*opener); });
  sheet->open();
}

}  // namespace ui
