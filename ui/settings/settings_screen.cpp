/*
 * Builds the settings page once and then keeps its three recording controls in step with the
 * preference store through sync(). Each control writes its choice straight to the store; the
 * store's change notice comes back through the binding into sync(), which maps stored values to
 * segment indexes. The microphone row and the Drive and AI panels are self-contained widgets given
 * their own stores or factory, and the report button starts a detached coroutine that gathers
 * contacts and diagnostics at click time.
 */
#include "ui/settings/settings_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "base/async.h"
#include "ui/ai_key/byo_key_panel.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/appearance.h"
#include "ui/kit/global_keys.h"
#include "ui/kit/guarded.h"
#include "ui/kit/key_cap.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/segmented_choice.h"
#include "ui/kit/themed_button.h"
#include "ui/kit/toggle_row.h"
#include "ui/kit/toggle_switch.h"
#include "ui/l10n/app_localizations.h"
#include "ui/settings/mic_picker.h"
#include "ui/settings/problem_report.h"
#include "ui/settings/settings_blocks.h"

namespace ui {
namespace {

using settings::detail::footnote;
using settings::detail::group;
using settings::detail::row;

// Pixels: page padding, the gap beside the report button, and the space above footnotes after rows
// or after panels.
constexpr int kPagePadding = 20;
constexpr int kReportGap = 12;
constexpr int kFootnoteBelowRows = 4;
constexpr int kFootnoteBelowPanels = 6;

// The values the two segmented choices offer, in their order.
constexpr std::int64_t kMaxEdges[] = {1920, 3840};
// Index-aligned with the segment labels: 1080p is 1920, 4K is 3840, and the frame rates read as
// labelled.
constexpr std::int64_t kFrameRates[] = {30, 60};

// Linear lookup of a stored value: 3840 in kMaxEdges gives 1, 2560 gives -1.
template <std::size_t N>
int indexOf(const std::int64_t (&values)[N], std::int64_t value) {
  for (std::size_t i = 0; i < N; ++i) {
    if (values[i] == value) return static_cast<int>(i);
  }
  return -1;  // a value written by hand into the file: no segment is selected
}

}  // namespace

// prefs_ is declared before binding_, so the binding is made with the store already in place.
SettingsScreen::SettingsScreen(std::shared_ptr<core::PrefsStore> prefs,
                               std::shared_ptr<core::CaptureChannel> capture,
                               settings::GoogleAuthFactory newAuth, std::function<void()> leave,
                               services::AiKeyStore& keyStore, QWidget* parent)
    : QWidget(parent), prefs_(std::move(prefs)), capture_(std::move(capture)) {
  // The layout comes first, since sync writes to the controls it makes.
  buildLayout(std::move(newAuth), std::move(leave), keyStore);
  sync();
}

void SettingsScreen::buildLayout(settings::GoogleAuthFactory newAuth, std::function<void()> leave,
                                 services::AiKeyStore& keyStore) {
  const AppLocalizations& texts = l10n();
  setAutoFillBackground(true);

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(kPagePadding, kPagePadding, kPagePadding, kPagePadding);
  column->setSpacing(0);
  column->addWidget(recordingGroup());
  column->addWidget(hotkeysGroup());
  column->addWidget(group(texts.groupAi(), {new BYOKeyPanel(keyStore),
                                            footnote(texts.aiFootnote(), kFootnoteBelowPanels)}));
  column->addWidget(
      group(texts.groupDrive(), {new settings::detail::DrivePanel(std::move(newAuth))}));
  column->addWidget(supportGroup());
  column->addStretch(1);

  QScrollArea* scroll = scrollArea(content);

  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);
  page->addWidget(new AppBar(texts.settingsTitle(), texts.appTitle(), std::move(leave)));
  page->addWidget(scroll, 1);
}

QWidget* SettingsScreen::recordingGroup() {
  const AppLocalizations& texts = l10n();
  // Starts with no segment selected until sync selects the stored one; the callback indexes
  // kMaxEdges by segment, so labels and array must keep the same length and order.
  quality_ = new SegmentedChoice(
      {QStringLiteral("1080p"), QStringLiteral("4K")}, -1,
      guarded([this](int index) { prefs_->setMaxEdge(kMaxEdges[index]); }, "quality"));
  // Same pairing as quality: segment index into kFrameRates.
  frameRate_ = new SegmentedChoice(
      {QStringLiteral("30"), QStringLiteral("60")}, -1,
      guarded([this](int index) { prefs_->setFps(kFrameRates[index]); }, "frame rate"));
  cleanDesktop_ = new ToggleRow(
      texts.cleanDesktopLabel(), std::nullopt, false,
      guarded([this](bool on) { prefs_->setCleanDesktop(on); }, "clean desktop"));
  cleanDesktop_->toggle().setAccessibleName(texts.cleanDesktopLabel());
  return group(texts.groupRecording(),
               {row(texts.qualityLabel(), quality_), row(texts.frameRateLabel(), frameRate_),
                new settings::detail::MicPicker(prefs_, capture_), cleanDesktop_,
                footnote(texts.recordingFootnote(), kFootnoteBelowRows)});
}

QWidget* SettingsScreen::hotkeysGroup() {
  const AppLocalizations& texts = l10n();
  // Each call makes a new key cap, so every row owns its own.
  const auto keys = [](const char* combination) {
    return new KeyCap(QString::fromUtf8(combination), KeyCapKind::settings);
  };
  return group(texts.groupHotkeys(),
               {row(texts.hotkeyRecordStop(), keys(kRecordStopKeys)),
                row(texts.hotkeyPauseResume(), keys(kPauseResumeKeys)),
                row(texts.hotkeyScrapLast(), keys(kScrapLastKeys)),
                footnote(texts.hotkeysFootnote(), kFootnoteBelowRows)});
}

QWidget* SettingsScreen::supportGroup() {
  const AppLocalizations& texts = l10n();
  auto* report = new ThemedButton(ButtonVariant::outlined, texts.reportProblem());
  report->setAccessibleName(texts.reportProblem());
  // The lambda captures nothing and reads the texts, environment and build date at click time, so
  // a changed environment variable applies to the next report.
  connect(report, &QAbstractButton::clicked, this, guarded([](bool) {
            const AppLocalizations& texts = l10n();
            base::spawn(settings::reportProblem(
                            settings::SupportContacts::fromEnvironment(), texts.emailSubject(),
                            settings::problemReportBody(texts, settings::buildDate(),
                                                        settings::platformLine())),
                        "problem report");
          }, "report a problem"));
  auto* line = new QWidget;
  auto* layout = new QHBoxLayout(line);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(kReportGap);
  layout->addWidget(report, 0, Qt::AlignTop);
  // Stretch 1 gives the footnote all the width left beside the button.
  layout->addWidget(footnote(texts.supportFootnote(), 0), 1);
  return group(texts.groupSupport(), {line});
}

void SettingsScreen::sync() {
  // A stored value missing from the arrays selects no segment.
  quality_->setSelected(indexOf(kMaxEdges, prefs_->maxEdge()));
  frameRate_->setSelected(indexOf(kFrameRates, prefs_->fps()));
  cleanDesktop_->setValue(prefs_->cleanDesktop());
}

}  // namespace ui
