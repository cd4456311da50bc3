#pragma once

#include <string_view>

// The message catalogue's texts of one language, as UTF-8 templates in which "{name}" marks
// where the argument `name` goes. Every language defines one complete `MessageTable`
// (ui/l10n/app_localizations_<language>.cpp); `AppLocalizations` gives typed access to it.
namespace ui {

// Keys whose text is fixed, in the catalogue's order.
#define BREVANTA_FIXED_TEXT_KEYS(X) \
  X(aiAssistTooltip) \
  X(aiFootnote) \
  X(annotateOffTooltip) \
  X(annotateOnTooltip) \
  X(appTitle) \
  X(benchAutosaved) \
  X(benchAutoZoom) \
  X(benchAutoZoomHint) \
  X(benchBinCaption) \
  X(benchBinFootnote) \
  X(benchCloseThem) \
  X(benchCorner) \
  X(benchCutHere) \
  X(benchFillerSub) \
  X(benchGround) \
  X(benchKeyCut) \
  X(benchKeyLift) \
  X(benchKeyPlay) \
  X(benchKeyShuttle) \
  X(benchKeyUndo) \
  X(benchLiftClipOut) \
  X(benchLook) \
  X(benchLookCaption) \
  X(benchLookFootnote) \
  X(benchNotSaved) \
  X(benchPadding) \
  X(benchReelBin) \
  X(benchReelHint) \
  X(benchRemoveAll) \
  X(benchSmoothCursor) \
  X(benchSuggestFootnote) \
  X(benchSuggestionsTab) \
  X(benchTheReel) \
  X(benchTranscribing) \
  X(benchTranscriptFootnote) \
  X(benchTranscriptTab) \
  X(benchUndo) \
  X(byokBody) \
  X(byokTitle) \
  X(cameraLabel) \
  X(cameraSubtitle) \
  X(changeSource) \
  X(cleanDesktopLabel) \
  X(connectDrive) \
  X(connectedDot) \
  X(cutButton) \
  X(disconnect) \
  X(doneButton) \
  X(driveCardDetail) \
  X(driveCardTitle) \
  X(driveCardWhere) \
  X(driveConnectedSnack) \
  X(driveFootnoteBundled) \
  X(driveFootnoteManual) \
  X(emailDiagHeader) \
  X(emailSubject) \
  X(emailWhatExpected) \
  X(emailWhatHappened) \
  X(emptyLibrary) \
  X(exportingEllipsis) \
  X(frameRateLabel) \
  X(groupAi) \
  X(groupDrive) \
  X(groupHotkeys) \
  X(groupRecording) \
  X(groupSupport) \
  X(handoffTitle) \
  X(hideDeletedTooltip) \
  X(hotkeyHintPause) \
  X(hotkeyHintRecord) \
  X(hotkeyHintScrap) \
  X(hotkeyPauseResume) \
  X(hotkeyRecordStop) \
  X(hotkeyScrapLast) \
  X(hotkeysFootnote) \
  X(libraryTitle) \
  X(micLabel) \
  X(micNotGranted) \
  X(micSystemDefault) \
  X(moreActionsTooltip) \
  X(msgAiKeyMissing) \
  X(msgCameraDenied) \
  X(msgDriveClientMissing) \
  X(msgMicrophoneLost) \
  X(msgPartsKept) \
  X(msgTranscribeFirst) \
  X(msgWindowClosed) \
  X(newTake) \
  X(noSource) \
  X(oauthClientId) \
  X(oauthClientSecret) \
  X(pauseTooltip) \
  X(permAlmostThere) \
  X(permBeforeFirstTake) \
  X(permCheckAgain) \
  X(permExplain) \
  X(permGrant) \
  X(permGranted) \
  X(permMicrophone) \
  X(permOpenSettings) \
  X(permQuitReopen) \
  X(permScreenRecording) \
  X(permScreenSteps) \
  X(pickerTitle) \
  X(plainFileDetail) \
  X(plainFileTitle) \
  X(plainFileWhere) \
  X(playOriginalTooltip) \
  X(previewCutTooltip) \
  X(publishedBadge) \
  X(qualityLabel) \
  X(reconnect) \
  X(recordingFootnote) \
  X(relayDetail) \
  X(relayTitle) \
  X(relayWhere) \
  X(reportProblem) \
  X(resumeTooltip) \
  X(reTranscribeTooltip) \
  X(revealButton) \
  X(savingEllipsis) \
  X(scrapTooltip) \
  X(searchHint) \
  X(selectRegion) \
  X(settingsTitle) \
  X(showDeletedTooltip) \
  X(startRecordingTooltip) \
  X(stopTooltip) \
  X(supportFootnote) \
  X(systemAudioLabel) \
  X(transcribeTooltip) \
  X(useBuiltInClient) \
  X(useOwnClient) \
  X(waitingForBrowser) \
  X(yesterdayLabel) \
  X(yourCloudDetail) \
  X(yourCloudTitle) \
  X(yourCloudWhere)

// Keys whose text takes arguments (all but the count-dependent `segmentCount`).
#define BREVANTA_ARGUMENT_TEXT_KEYS(X) \
  X(benchAppendedStatus) \
  X(benchDeletedStatus) \
  X(benchFillerHeading) \
  X(benchMeta) \
  X(benchSilenceHeading) \
  X(benchSilenceSub) \
  X(benchTighten) \
  X(benchTranscribingPercent) \
  X(drivePublished) \
  X(elapsedPaused) \
  X(fileSavedAt) \
  X(handoffSubtitle) \
  X(hoursAgo) \
  X(minutesAgo) \
  X(msgScrapped) \
  X(noMatches) \
  X(recordingsSaveTo) \
  X(segmentN) \
  X(takeNotOpened)

// The forms of a count message by plural category; an absent form falls back to `other`.
struct PluralForms {
  const char* zero = nullptr;
  const char* one = nullptr;
  const char* two = nullptr;
  const char* few = nullptr;
  const char* many = nullptr;
  const char* other = nullptr;

  // The form for an ICU plural keyword ("zero", "one", "two", "few", "many", "other").
  const char* form(std::string_view category) const;
};

struct MessageTable {
  const char* localeName;  // the canonical language code, e.g. "de"
#define BREVANTA_MESSAGE_FIELD(key) const char* key;
  BREVANTA_FIXED_TEXT_KEYS(BREVANTA_MESSAGE_FIELD)
  BREVANTA_ARGUMENT_TEXT_KEYS(BREVANTA_MESSAGE_FIELD)
#undef BREVANTA_MESSAGE_FIELD
  PluralForms segmentCount;
};

// Every template field by key name, for checks that walk the whole catalogue.
struct MessageTemplateField {
  std::string_view key;
  const char* MessageTable::*text;
};

inline constexpr MessageTemplateField messageTemplateFields[] = {
#define BREVANTA_MESSAGE_FIELD(key) {#key, &MessageTable::key},
    BREVANTA_FIXED_TEXT_KEYS(BREVANTA_MESSAGE_FIELD)
    BREVANTA_ARGUMENT_TEXT_KEYS(BREVANTA_MESSAGE_FIELD)
#undef BREVANTA_MESSAGE_FIELD
};

extern const MessageTable appLocalizationsDe;
extern const MessageTable appLocalizationsEn;
extern const MessageTable appLocalizationsEs;
extern const MessageTable appLocalizationsFr;
extern const MessageTable appLocalizationsIt;
extern const MessageTable appLocalizationsJa;
extern const MessageTable appLocalizationsKo;
extern const MessageTable appLocalizationsNl;
extern const MessageTable appLocalizationsPl;
extern const MessageTable appLocalizationsPt;
extern const MessageTable appLocalizationsZh;

}  // namespace ui
