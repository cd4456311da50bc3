/*
 * Builds the recorder's main control column once and then refreshes it from the shared store. The
 * constructor lays out every widget and wires each control to a store operation or a navigation
 * call. `sync` then reads every shown value back from the store, in this order: the source and
 * switch rows, then `syncTransport`, `syncStatus` and `syncMessages`. Clicks only start store
 * operations, and what the widgets show always comes from the store. The small setters below
 * return early when a text, colour, tooltip or enabled state is already current, so a sync with
 * unchanged values leaves the widgets as they are.
 */
#include "ui/palette/palette.h"

#include <cstdlib>
#include <optional>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/model/sidecar_editor.h"
#include "core/recorder/recorder_store.h"
#include "ui/app/navigation.h"
#include "ui/kit/appearance.h"
#include "ui/kit/async_action.h"
#include "ui/kit/guarded.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/styled_label.h"
#include "ui/kit/themed_icon_button.h"
#include "ui/kit/toggle_row.h"
#include "ui/kit/toggle_switch.h"
#include "ui/l10n/app_localizations.h"
#include "ui/l10n/user_message_text.h"
#include "ui/palette/hotkey_hints.h"
#include "ui/palette/palette_texts.h"
#include "ui/palette/saved_card.h"
#include "ui/palette/source_tile.h"
#include "ui/palette/transport_buttons.h"

namespace ui::palette::detail {
namespace {

using core::RecorderPhase;

// Returns an empty, centred, word-wrapped label whose text `sync` fills in later; the style is
// passed through to `styledLabel`.
QLabel* centredText(TextStyleOf style) {
  QLabel* label = styledLabel(QString(), std::move(style));
  label->setAlignment(Qt::AlignHCenter);
  label->setWordWrap(true);
  return label;
}

void setText(QLabel& label, const QString& text) {
  // Every sync goes through here, so a refresh with unchanged store values does not set the
  // label's text again.
  if (label.text() != text) label.setText(text);
}

void setTextColour(QLabel& label, const QColor& colour) {
  // Only the WindowText role changes; every other role of the label's palette is copied as it is.
  if (label.palette().color(QPalette::WindowText) == colour) return;
  QPalette palette = label.palette();
  palette.setColor(QPalette::WindowText, colour);
  label.setPalette(palette);
}

// An icon button whose tooltip is also what screen readers call it.
void setTooltip(QWidget& control, const QString& tooltip) {
  // The tooltip and the accessible name are always set together, so they cannot drift apart.
  if (control.toolTip() == tooltip) return;
  control.setToolTip(tooltip);
  control.setAccessibleName(tooltip);
}

// Enables the row's switch with `onChanged`, or disables it; only when that changes, so a
// sync keeps the row as it is.
void setRowEnabled(ToggleRow& row, bool enabled, const std::function<void(bool)>& onChanged) {
  // The switch's enabled state shows whether a callback is attached, because passing nullptr
  // disables it. For example, while recording `enabled` is false: a switch that is still enabled
  // gets nullptr, and one already disabled is left alone.
  if (row.toggle().isEnabled() != enabled) row.setOnChanged(enabled ? onChanged : nullptr);
}

// An unset HOME gives nullopt, which `abbreviateHome` treats as no home and so leaves the folder
// unchanged. The value is decoded with the local 8-bit encoding.
std::optional<QString> homeFolder() {
  const char* home = std::getenv("HOME");
  if (home == nullptr) return std::nullopt;
  return QString::fromLocal8Bit(home);
}

}  // namespace

Palette::Palette(std::shared_ptr<core::RecorderStore> store, Navigation& navigation,
                 QWidget* parent)
    : QWidget(parent), store_(std::move(store)), navigation_(navigation) {
  // The widgets must exist before the first sync, because `sync` dereferences every widget
  // pointer.
  buildLayout();
  sync();
}

QWidget* Palette::buildHeader() {
  library_ = new ThemedIconButton(MaterialIcon::videoLibraryOutlined);
  settings_ = new ThemedIconButton(MaterialIcon::settingsOutlined);
  setTooltip(*library_, l10n().libraryTitle());
  setTooltip(*settings_, l10n().settingsTitle());
  // Each click handler is wrapped by `guarded` and tagged with a name for its action;
  // `navigation_` is a reference that the palette must not outlive.
  QObject::connect(library_, &QAbstractButton::clicked, this,
                   guarded([this](bool) { navigation_.openLibrary(); }, "open library"));
  QObject::connect(settings_, &QAbstractButton::clicked, this,
                   guarded([this](bool) { navigation_.openSettings(); }, "open settings"));

  auto* header = new QWidget;
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  // The title takes stretch factor 1, which pushes the library and settings buttons to the right
  // edge of the row.
  row->addWidget(styledLabel(l10n().appTitle(), [] {
                   const BrevantaTheme& theme = currentTheme();
                   return theme.textStyle(15, 600, theme.scheme.onSurface);
                 }),
                 1);
  row->addWidget(library_);
  row->addWidget(settings_);
  return header;
}

QWidget* Palette::buildTransport() {
  pause_ = new ThemedIconButton(MaterialIcon::pause, IconButtonVariant::outlined);
  stop_ = new StopButton;
  scrap_ = new ThemedIconButton(MaterialIcon::replay10, IconButtonVariant::outlined);
  annotate_ = new ThemedIconButton(MaterialIcon::draw, IconButtonVariant::outlined);
  // Checkable so that it can show annotation as on or off; its checked state is written from the
  // store by `syncTransport` and `toggleAnnotate`.
  annotate_->setCheckable(true);
  record_ = new RecordButton;
  setTooltip(*stop_, l10n().stopTooltip());
  setTooltip(*scrap_, l10n().scrapTooltip());
  setTooltip(*record_, l10n().startRecordingTooltip());
  // Pause, stop and record pass what the store returns to `runAction`; scrap calls `scrapLast10`
  // directly and ignores any result.
  QObject::connect(pause_, &QAbstractButton::clicked, this, guarded([this](bool) {
                     ui::runAction(this, store_->pauseToggle(), "pause");
                   }, "pause"));
  QObject::connect(stop_, &QAbstractButton::clicked, this, guarded([this](bool) {
                     ui::runAction(this, store_->stopRecording(), "stop");
                   }, "stop"));
  QObject::connect(scrap_, &QAbstractButton::clicked, this,
                   guarded([this](bool) { store_->scrapLast10(); }, "scrap"));
  QObject::connect(annotate_, &QAbstractButton::clicked, this,
                   guarded([this](bool) { toggleAnnotate(); }, "annotate"));
  QObject::connect(record_, &QAbstractButton::clicked, this, guarded([this](bool) {
                     ui::runAction(this, store_->startRecording(), "record");
                   }, "record"));

  // Pause, stop, scrap and annotate share one container, so `syncTransport` shows or hides them as
  // a group in place of the record button.
  recordingControls_ = new QWidget;
  auto* controls = new QHBoxLayout(recordingControls_);
  controls->setContentsMargins(0, 0, 0, 0);
  controls->setSpacing(16);
  for (QWidget* control : std::initializer_list<QWidget*>{pause_, stop_, scrap_, annotate_}) {
    controls->addWidget(control, 0, Qt::AlignVCenter);
  }

  auto* transport = new QWidget;
  auto* row = new QHBoxLayout(transport);
  row->setContentsMargins(0, 0, 0, 0);
  // Equal stretches on both sides centre whichever of the group or the record button is visible.
  row->addStretch(1);
  row->addWidget(recordingControls_);
  row->addWidget(record_);
  row->addStretch(1);
  return transport;
}

void Palette::buildLayout() {
  const AppLocalizations& texts = l10n();

  sourceTile_ = new SourceTile(store_);
  // The rows start without callbacks. For the microphone and system audio, `sync` attaches one
  // through `setRowEnabled`; the camera gets its callback just below, and `sync` never changes it.
  mic_ = new ToggleRow(texts.micLabel(), std::nullopt, false, nullptr);
  systemAudio_ = new ToggleRow(texts.systemAudioLabel(), std::nullopt, false, nullptr);
  camera_ = new ToggleRow(texts.cameraLabel(), texts.cameraSubtitle(), false, nullptr);
  // Kept in members rather than attached directly, because `sync` detaches and reattaches them as
  // recording starts and ends.
  micChanged_ = guarded([this](bool on) {
    // Without the permission, turning it on asks for it instead.
    if (store_->micGranted()) {
      store_->toggleMic(on);
    } else {
      ui::runAction(this, store_->requestMicAccess(), "microphone permission");
    }
  }, "microphone");
  systemAudioChanged_ = guarded([this](bool on) { store_->toggleSystemAudio(on); },
                                "system audio");
  camera_->setOnChanged(guarded([this](bool on) {
    ui::runAction(this, store_->toggleCamera(on), "camera");
  }, "camera"));

  // The status style is a function, so its colour can follow the phase through `statusStyle`.
  status_ = centredText([this] { return statusStyle(); });
  notice_ = centredText(typeScaleStyle(&TypeScale::bodySmall));
  error_ = styledLabel(QString(), [] {
    const BrevantaTheme& theme = currentTheme();
    const TypeScale::Style& body = theme.typeScale.bodyMedium;
    return theme.textStyle(body.size, body.weight, theme.scheme.error);
  });
  // The error text wraps and can be selected with the mouse, so a user can copy it.
  error_->setWordWrap(true);
  error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  savedCard_ = new SavedCard([this] { openSavedTake(); });
  hints_ = new HotkeyHints;
  folder_ = centredText(typeScaleStyle(&TypeScale::bodySmall));

  // Widgets are added in their on-screen order, from top to bottom.
  QVBoxLayout* column = scrollingColumn(*this);
  column->addWidget(buildHeader());
  column->addSpacing(8);
  column->addWidget(sourceTile_);
  column->addSpacing(8);
  column->addWidget(mic_);
  column->addWidget(systemAudio_);
  column->addWidget(camera_);
  column->addSpacing(20);
  column->addWidget(buildTransport());
  column->addSpacing(12);
  column->addWidget(status_);
  column->addWidget(notice_);
  column->addSpacing(20);
  column->addWidget(error_);
  column->addWidget(savedCard_);
  column->addSpacing(8);
  column->addWidget(hints_);
  column->addSpacing(6);
  column->addWidget(folder_);
  column->addStretch(1);
}

void Palette::sync() {
  const RecorderPhase phase = store_->phase();
  const bool recording = phase == RecorderPhase::recording;
  // The library, settings, source and the two audio switches are locked while recording; the
  // camera's value is still shown, but its switch is not disabled here.
  library_->setEnabled(!recording);
  settings_->setEnabled(!recording);
  sourceTile_->setEnabled(!recording);
  sourceTile_->sync();

  const bool micGranted = store_->micGranted();
  // Without microphone permission the row shows the not-granted subtitle and reads off, even if
  // the store has the microphone on.
  mic_->setSubtitle(micGranted ? std::nullopt : std::optional(l10n().micNotGranted()));
  mic_->setValue(store_->micOn() && micGranted);
  setRowEnabled(*mic_, !recording, micChanged_);
  systemAudio_->setValue(store_->systemAudioOn());
  setRowEnabled(*systemAudio_, !recording, systemAudioChanged_);
  camera_->setValue(store_->cameraOn());

  syncTransport(recording);
  syncStatus();
  syncMessages();
  // Shown with the home prefix shortened: with HOME set to /Users/ann, the folder
  // /Users/ann/Movies reads as ~/Movies.
  setText(*folder_, l10n().recordingsSaveTo(
                        abbreviateHome(QString::fromStdString(store_->recordingsDir()), homeFolder())));
}

void Palette::syncTransport(bool recording) {
  // While recording only the control group is visible, otherwise only the record button. Record is
  // enabled when the phase is not saving and a source is selected, so an idle store with no source
  // gives a disabled record button.
  recordingControls_->setVisible(recording);
  record_->setVisible(!recording);
  record_->setEnabled(store_->phase() != RecorderPhase::saving &&
                      store_->selectedSource().has_value());
  const bool paused = store_->paused();
  // When paused, the button shows a play glyph and the resume tooltip, since a click then resumes.
  pause_->setGlyph(paused ? MaterialIcon::playArrow : MaterialIcon::pause);
  setTooltip(*pause_, paused ? l10n().resumeTooltip() : l10n().pauseTooltip());
  // While paused, the scrap button is disabled.
  scrap_->setEnabled(!paused);
  const bool annotating = store_->annotating();
  // Mirrors the store's annotating flag onto the button only when the two differ.
  if (annotate_->isChecked() != annotating) annotate_->setChecked(annotating);
  setTooltip(*annotate_, annotating ? l10n().annotateOnTooltip() : l10n().annotateOffTooltip());
}

TextStyle Palette::statusStyle() const {
  const BrevantaTheme& theme = currentTheme();
  TextStyle style = theme.textStyle(theme.typeScale.titleMedium);
  // Tabular figures keep every digit the same width, so the running time does not shift sideways
  // as it ticks.
  style.tabularFigures = true;
  // The time runs in the primary colour; paused or at rest, the line has the default one.
  if (store_->phase() == RecorderPhase::recording && !store_->paused()) {
    style.color = theme.scheme.primary;
  }
  return style;
}

void Palette::syncStatus() {
  const RecorderPhase phase = store_->phase();
  QString status = QStringLiteral(" ");  // keeps the line's height
  // Picks one of four texts. While recording and not paused it is the running time, for example 75
  // s gives "01:15". While paused it is the paused text wrapping that time. While saving it is the
  // saving text, and otherwise a single space.
  if (phase == RecorderPhase::recording && !store_->paused()) {
    status = fmt(store_->elapsed());
  } else if (phase == RecorderPhase::recording) {
    status = l10n().elapsedPaused(fmt(store_->elapsed()));
  } else if (phase == RecorderPhase::saving) {
    status = l10n().savingEllipsis();
  }
  setText(*status_, status);
  // The colour depends on the phase and on pausing, so it is reapplied from `statusStyle` on every
  // sync.
  setTextColour(*status_, statusStyle().color);
}

void Palette::syncMessages() {
  // The notice and the error are each localized and shown only when the store has one; a missing
  // one empties its label and hides it.
  const auto& notice = store_->notice();
  setText(*notice_, notice ? localize(*notice, l10n()) : QString());
  notice_->setVisible(notice.has_value());
  const auto& error = store_->error();
  setText(*error_, error ? localize(*error, l10n()) : QString());
  error_->setVisible(error.has_value());
  // The error gets an 8-point bottom margin only while it is shown.
  error_->setContentsMargins(0, 0, 0, error ? 8 : 0);
  const auto& saved = store_->lastSavedPath();
  // With no saved path the card is hidden but keeps the last path it was given.
  if (saved) savedCard_->setMediaPath(QString::fromStdString(*saved));
  savedCard_->setVisible(saved.has_value());
}

void Palette::toggleAnnotate() {
  // The button shows the store's state, not its own: the click's toggle is undone until
  // the store has changed.
  const bool annotating = store_->annotating();
  annotate_->setChecked(annotating);
  // Asks for the opposite of the store's state, not the button's, so the click always toggles from
  // what the store holds.
  ui::runAction(this, store_->toggleAnnotate(!annotating), "annotate");
}

void Palette::openSavedTake() {
  // The path is read again at click time, and without one the click does nothing. Otherwise it
  // opens the storyboard at the sidecar path that `SidecarEditor` derives from the saved media,
  // naming the palette as the surface it comes from.
  const auto& saved = store_->lastSavedPath();
  if (!saved) return;
  // A take whose project file cannot be read does not open; the opening says why.
  ui::runAction(
      this, navigation_.openStoryboard(core::SidecarEditor::sidecarPathFor(*saved), Surface::palette),
      "open the take");
}

}  // namespace ui::palette::detail
