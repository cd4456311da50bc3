#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/value.h"
#include "host/contract/capture_services.h"
#include "host/contract/window_resize.h"

// The argument checks of the capture and player channels' methods. Each reader takes a
// call's argument value and gives the method's typed arguments, or nothing when a required
// key is missing or of another type (the "bad_args" answer). Optional keys that are
// missing or of another type take their defaults. Pure; any thread.
namespace host::arguments {

// The region rectangle of a call: all four of "rx", "ry", "rw", "rh" as integers, taken as
// they are; otherwise none.
std::optional<RegionRect> rectFrom(const engine::Value& arguments);

// "on" of "annotate", "cleanDesktop" and "systemAudioStandby": true only for the boolean
// true.
bool switchedOn(const engine::Value& arguments);

std::optional<bool> cameraOverlayOn(const engine::Value& arguments);
std::optional<StartRequest> start(const engine::Value& arguments);
std::optional<SurfaceSize> setWindow(const engine::Value& arguments);
std::optional<std::string> transcribePath(const engine::Value& arguments);
std::optional<std::string> recoverPartsFolder(const engine::Value& arguments);
std::optional<SourceThumbnailRequest> sourceThumbnail(const engine::Value& arguments);
std::optional<FileThumbnailRequest> thumbnail(const engine::Value& arguments);
std::optional<ExportRequest> exportCut(const engine::Value& arguments);
std::optional<AudioPeaksRequest> audioPeaks(const engine::Value& arguments);

// The player's "load": the take and the spans of its cut.
struct PlayerLoad {
  std::string path;
  std::vector<ExportSpan> segments;
};
std::optional<PlayerLoad> playerLoad(const engine::Value& arguments);
// The player's "seek": "ms" as an integer; anything else is 0.
std::int64_t seekTarget(const engine::Value& arguments);

}  // namespace host::arguments
