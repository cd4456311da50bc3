// The rows that read the system and media files: sources, thumbnails, speech, export and
// audio peaks.
#include "host/bridge/capture_bridge.h"

#include "base/async.h"
#include "host/bridge/capture_replies.h"
#include "host/bridge/channel_arguments.h"
#include "host/contract/capture_error.h"
#include "host/contract/capture_messages.h"

namespace host {
namespace {

// Each kind of media work has a share of the pool of its own: files from outside that
// stall one kind leave the other kinds, and the recording, their threads.
struct MediaLanes {
  // Lane for the thumbnails of files, used by the thumbnail row.
  engine::WorkLane thumbnails;
  // Lane for cuts being exported, so a long export holds up no thumbnails or peaks.
  engine::WorkLane exports;
  // Lane for waveform peaks.
  engine::WorkLane peaks;
};

// A function static, created on first use in a thread-safe way as C++ guarantees, and shared by
// every caller for the program's life.
const MediaLanes& mediaLanes() {
  static const MediaLanes lanes;
  return lanes;
}

}  // namespace

void CaptureBridge::listSources(const engine::Value&, engine::MethodResult& result) {
  if (!services_.sources) return replies::unavailable(result, "listSources");
  // A failed listing is answered with the list-failed code; a success is shaped by
  // replies::sources.
  base::spawn(replies::whenDone(services_.sources->listSources(), std::move(result),
                                error_code::kListFailed, replies::sources));
}

void CaptureBridge::requestSpeechPermission(const engine::Value&, engine::MethodResult& result) {
  if (!services_.speech) return replies::unavailable(result, "requestSpeechPermission");
  base::spawn(replies::whenDone(services_.speech->requestSpeechPermission(), std::move(result),
                                error_code::kHostFailure, replies::boolean));
}

void CaptureBridge::transcribe(const engine::Value& arguments, engine::MethodResult& result) {
  // Arguments are checked before the service, so a malformed call gets bad_args even in a build
  // without speech.
  auto path = arguments::transcribePath(arguments);
  if (!path) return replies::badArgs(result, messages::kTranscribeNeedsPath);
  if (!services_.speech) return replies::unavailable(result, "transcribe");
  // The callback keeps its own copy of the path, because *path is moved into transcribe below, and
  // a guarded pointer, so progress that arrives after the bridge is gone is dropped.
  TranscriptionProgress onProgress = [self = QPointer<CaptureBridge>(this),
                                      take = *path](int percent) {
    if (self) self->sendTranscriptionProgress(take, percent);
  };
  // transcribe hands back pending work at once; whenDone later answers with the words or with the
  // transcribe-failed code.
  auto words = services_.speech->transcribe(std::move(*path), std::move(onProgress));
  base::spawn(replies::whenDone(std::move(words), std::move(result), error_code::kTranscribeFailed,
                                replies::words));
}

void CaptureBridge::sourceThumbnail(const engine::Value& arguments,
                                    engine::MethodResult& result) {
  auto request = arguments::sourceThumbnail(arguments);
  // Malformed arguments are answered before the sources service is looked at, in the same order as
  // the other rows.
  if (!request) return replies::badArgs(result, messages::kSourceThumbnailNeedsArguments);
  if (!services_.sources) return replies::unavailable(result, "sourceThumbnail");
  base::spawn(replies::whenDone(services_.sources->sourceThumbnail(std::move(*request)),
                                std::move(result), error_code::kThumbFailed, replies::bytes));
}

// The three rows below run in lanes of the background pool. Their jobs hold the service and
// a copy of the request, nothing of the bridge.

void CaptureBridge::thumbnail(const engine::Value& arguments, engine::MethodResult& result) {
  auto request = arguments::thumbnail(arguments);
  if (!request) return replies::badArgs(result, messages::kThumbnailNeedsArguments);
  if (!services_.fileThumbnails) return replies::unavailable(result, "thumbnail");
  // The job runs on the thumbnails lane, and its outcome is answered with bytes or with the
  // thumb-failed code.
  replies::fromBackground<engine::ByteBuffer>(
      mediaLanes().thumbnails,
      [service = services_.fileThumbnails, request = std::move(*request)] {
        // The capture copies the shared service pointer, so the service stays alive for as long as
        // the job runs.
        return service->thumbnail(request);
      },
      std::move(result), error_code::kThumbFailed, replies::bytes);
}

void CaptureBridge::exportCut(const engine::Value& arguments, engine::MethodResult& result) {
  auto request = arguments::exportCut(arguments);
  if (!request) return replies::badArgs(result, messages::kExportNeedsArguments);
  if (!services_.exporter) return replies::unavailable(result, "export");
  replies::fromBackground<std::string>(
      mediaLanes().exports,
      [service = services_.exporter, request = std::move(*request)] {
        // The answer is the text that exportCut returns, or the export-failed code on failure.
        return service->exportCut(request);
      },
      std::move(result), error_code::kExportFailed, replies::text);
}

void CaptureBridge::audioPeaks(const engine::Value& arguments, engine::MethodResult& result) {
  auto request = arguments::audioPeaks(arguments);
  if (!request) return replies::badArgs(result, messages::kAudioPeaksNeedsArguments);
  if (!services_.audioPeaks) return replies::unavailable(result, "audioPeaks");
  // Peaks are answered through replies::peaks, or with the peaks-failed code on failure.
  replies::fromBackground<std::vector<double>>(
      mediaLanes().peaks,
      [service = services_.audioPeaks, request = std::move(*request)] {
        return service->audioPeaks(request);
      },
      std::move(result), error_code::kPeaksFailed, replies::peaks);
}

}  // namespace host
