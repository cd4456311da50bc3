/*
 * Builds the Drive settings panel and runs its sign-in flow: the widgets are made once, and sync()
 * rereads the sign-in object and the panel's two flags to set every label and visibility. The
 * sign-in object comes from a factory and is replaced whenever the own client is saved, forgotten
 * or switched, so the next sign-in reads the config as it was last written. A sign-in runs as a
 * detached coroutine that holds its own reference to the sign-in object and a guarded pointer to
 * the panel, and busy_ keeps a second one from starting until it ends.
 */
#include "ui/settings/drive_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "base/async.h"
#include "base/errors.h"
#include "base/strings.h"
#include "services/google_auth.h"
#include "ui/app/snack_bar.h"
#include "ui/kit/appearance.h"
#include "ui/kit/guarded.h"
#include "ui/kit/styled_label.h"
#include "ui/kit/themed_button.h"
#include "ui/l10n/app_localizations.h"
#include "ui/settings/settings_blocks.h"

namespace ui::settings::detail {
namespace {

// Colour of the connected dot, drawn at the point size below.
const QColor kConnectedGreen = QColor::fromRgba(0xFF388E3C);
constexpr qreal kConnectedDotSize = 12;
// Spacings in pixels: between the two fields, below the fields, between the buttons and above the
// footnote.
constexpr int kFieldGap = 8;
constexpr int kFieldsSpaceBelow = 10;
constexpr int kButtonGap = 10;
constexpr int kFootnoteSpaceAbove = 6;

// A single-line field with its label above it, both in the input field style.
QWidget* labelledField(const QString& label, QLineEdit*& field) {
  // The box is made without a parent; the caller's layout takes it over when it adds it.
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  layout->addWidget(styledLabel(label, [] { return currentTheme().inputField.label; }, box));
  // Written through the reference so the panel keeps its pointer to the field; the label text
  // doubles as the field's accessible name.
  field = new QLineEdit(box);
  field->setAccessibleName(label);
  layout->addWidget(field);
  return box;
}

// Starts the browser sign-in on `auth` and reports its end on the settings page: a snack bar
// either way, then the panel stops waiting. A sign-in that outlives the page (it may wait
// minutes for the browser) ends unseen rather than over another screen.
QCoro::Task<void> signInAndReport(std::shared_ptr<services::GoogleAuth> auth,
                                  QPointer<QWidget> panel, std::function<void()> done) {
  QString message;
  try {
    // Any exception from the sign-in, whatever its type, becomes the snack bar text below.
    co_await auth->signIn();
    message = l10n().driveConnectedSnack();
  } catch (...) {
    message = QString::fromStdString(base::describeFailure(std::current_exception()));
  }
  // The panel may be destroyed while the browser is open; the QPointer is then null and done() is
  // skipped, since it captures that panel.
  if (!panel) co_return;
  // A hidden panel gets no snack bar but still leaves the waiting state through done().
  if (panel->isVisible()) showSnackBar(panel, message);
  done();
}

}  // namespace

DrivePanel::DrivePanel(GoogleAuthFactory newAuth, QWidget* parent)
    : QWidget(parent), newAuth_(std::move(newAuth)), auth_(newAuth_()) {
  const services::DriveConfig& config = auth_->config();
  // The fields are open when the program has no built-in client, otherwise only when the config
  // marks the own client as in use.
  ownClient_ = !config.hasBuiltInClient() || config.ownClientInUse();
  // Order matters: the fields must exist before they are filled, and sync reads every widget.
  buildLayout();
  fillOwnClientFields();
  sync();
}

DrivePanel::~DrivePanel() {
  // A field that loses the focus as it is destroyed finishes its editing: by then the panel
  // it would save through is half gone.
  for (QLineEdit* field : {clientId_, clientSecret_}) field->disconnect(this);
}

void DrivePanel::buildLayout() {
  const AppLocalizations& texts = l10n();

  ownClientFields_ = new QWidget(this);
  auto* fields = new QVBoxLayout(ownClientFields_);
  fields->setContentsMargins(0, 0, 0, kFieldsSpaceBelow);
  fields->setSpacing(kFieldGap);
  fields->addWidget(labelledField(texts.oauthClientId(), clientId_));
  fields->addWidget(labelledField(texts.oauthClientSecret(), clientSecret_));
  // The secret is only ever echoed masked.
  clientSecret_->setEchoMode(QLineEdit::Password);
  // U+2022, whatever the style's own mask character is.
  clientSecret_->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; }"));
  // Finishing an edit in either field saves both as one client.
  for (QLineEdit* field : {clientId_, clientSecret_}) {
    connect(field, &QLineEdit::editingFinished, this,
            guarded([this] { keepOwnClient(); }, "keep own client"));
  }

  connect_ = new ThemedButton(ButtonVariant::filled, texts.connectDrive(), this);
  disconnect_ = new ThemedButton(ButtonVariant::outlined, texts.disconnect(), this);
  disconnect_->setAccessibleName(texts.disconnect());
  connectedDot_ = styledLabel(texts.connectedDot(), [] {
    return currentTheme().textStyle(kConnectedDotSize, 400, kConnectedGreen);
  }, this);
  connect(connect_, &QAbstractButton::clicked, this, guarded([this](bool) { signIn(); }, "connect"));
  connect(disconnect_, &QAbstractButton::clicked, this,
          guarded([this](bool) { signOut(); }, "disconnect"));
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(0);
  buttons->addWidget(connect_);
  buttons->addSpacing(kButtonGap);
  buttons->addWidget(disconnect_);
  buttons->addStretch(1);
  buttons->addWidget(connectedDot_, 0, Qt::AlignVCenter);

  ownClientToggle_ = new ThemedButton(ButtonVariant::text, texts.useOwnClient(), this);
  connect(ownClientToggle_, &QAbstractButton::clicked, this,
          guarded([this](bool) { toggleOwnClient(); }, "own client"));

  // Left empty here; the first sync picks the footnote text.
  footnote_ = styledLabel(QString(), footnoteStyle, this);
  footnote_->setWordWrap(true);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(ownClientFields_);
  column->addLayout(buttons);
  column->addWidget(ownClientToggle_, 0, Qt::AlignLeft);
  column->addSpacing(kFootnoteSpaceAbove);
  column->addWidget(footnote_);
}

void DrivePanel::sync() {
  const AppLocalizations& texts = l10n();
  const bool connected = auth_->isSignedIn();
  // busy_ takes precedence: while a sign-in runs the button shows the waiting text even when
  // already connected.
  const QString action = busy_       ? texts.waitingForBrowser()
                         : connected ? texts.reconnect()
                                     : texts.connectDrive();
  // The accessible name is always set together with the text, so it records the label last
  // written; the constructor leaves it unset, so the first sync writes it.
  if (connect_->accessibleName() != action) {
    connect_->setText(action);
    connect_->setAccessibleName(action);
  }
  connect_->setEnabled(!busy_);
  disconnect_->setVisible(connected);
  connectedDot_->setVisible(connected);
  ownClientFields_->setVisible(ownClient_);
  // Without a built-in client there is nothing to switch to, so the toggle stays hidden and the
  // fields stay open.
  ownClientToggle_->setVisible(auth_->config().hasBuiltInClient());
  const QString toggle = ownClient_ ? texts.useBuiltInClient() : texts.useOwnClient();
  if (ownClientToggle_->accessibleName() != toggle) {
    ownClientToggle_->setText(toggle);
    ownClientToggle_->setAccessibleName(toggle);
  }
  // Without any client, the steps to make one are what the user needs.
  const QString note = auth_->config().clientId().empty() ? texts.driveFootnoteManual()
                                                          : texts.driveFootnoteBundled();
  if (footnote_->text() != note) footnote_->setText(note);
}

void DrivePanel::signIn() {
  // A click during a running sign-in is ignored.
  if (busy_) return;
  // Saves field edits not yet committed and may replace auth_, which is why it runs before auth_
  // is handed to the coroutine.
  if (ownClient_) keepOwnClient();
  busy_ = true;
  sync();
  auto done = [this] {
    busy_ = false;
    sync();
  };
  // The coroutine takes its own shared reference, so replacing auth_ later leaves the running
  // sign-in its object.
  base::spawn(signInAndReport(auth_, this, std::move(done)), "drive sign-in");
}

void DrivePanel::signOut() {
  auth_->signOut();
  sync();
}

void DrivePanel::toggleOwnClient() {
  const bool wanted = !ownClient_;
  services::DriveConfig config = auth_->config();
  // Only a saved own client has an in-use flag to write; with none saved the switch is view state
  // alone and auth_ is kept.
  if (config.ownClient()) {
    try {
      config.setOwnClientInUse(wanted);
    } catch (...) {
      showSnackBar(this, QString::fromStdString(base::describeFailure(std::current_exception())));
      return;
    }
    // A fresh sign-in object reads the config just written.
    auth_ = newAuth_();
  }
  ownClient_ = wanted;
  // Refilled so the fields show the saved own client, or the built-in values when none is saved.
  fillOwnClientFields();
  sync();
}

void DrivePanel::keepOwnClient() {
  const services::GoogleClient typed{base::trim(clientId_->text().toStdString()),
                                     base::trim(clientSecret_->text().toStdString())};
  services::DriveConfig config = auth_->config();
  const services::GoogleClient saved = config.ownClient().value_or(services::GoogleClient());
  // Example: saved id "abc", typed " abc " with the same secret trims to an equal client and
  // nothing is written; an empty typed id with nothing saved has nothing to forget.
  if (typed == saved || (typed.id.empty() && !config.ownClient())) return;
  try {
    // An empty id forgets the client even when a secret was typed.
    if (typed.id.empty()) {
      config.forgetOwnClient();
    } else {
      config.saveOwnClient(typed);
    }
  } catch (...) {
    showSnackBar(this, QString::fromStdString(base::describeFailure(std::current_exception())));
    return;
  }
  // The new sign-in object presents the client just saved, and sync updates the footnote for it.
  auth_ = newAuth_();
  sync();
}

void DrivePanel::fillOwnClientFields() {
  const services::DriveConfig& config = auth_->config();
  // With no own client saved, the built-in values are shown as the starting point.
  const services::GoogleClient shown =
      config.ownClient().value_or(services::GoogleClient::builtIn());
  clientId_->setText(QString::fromStdString(shown.id));
  clientSecret_->setText(QString::fromStdString(shown.secret));
}

}  // namespace ui::settings::detail
