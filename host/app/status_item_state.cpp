/*
 * Maps the recording flag to the tray item's symbol, tint and toggle title; while idle, no tint is
 * set, so the desktop's text colour shows.
 */
#include "host/app/status_item_state.h"

#include "host/contract/capture_messages.h"

namespace host {

StatusItemAppearance statusItemAppearance(bool recording) {
  if (recording) {
    return {StatusSymbol::recordCircleFill, kRecordingTint, messages::kStatusItemStopRecording};
  }
  return {StatusSymbol::recordCircle, std::nullopt, messages::kStatusItemRecord};
}

}  // namespace host
