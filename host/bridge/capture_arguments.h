#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/value.h"
#include "host/contract/capture_services.h"
#include "host/contract/window_resize.h"

// The argument checks of the capture channel's methods. Each reader takes a call's argument
// value and gives the method's typed arguments, or nothing when a required key is missing
// or of another type (the "bad_args" answer). Optional keys that are missing or of another
// type take their defaults. Pure; any thread.
namespace host::arguments {

// The region rectangle of a call: all four of "rx", "ry", "rw", "rh" as integers, taken as
// they are; otherwise none.
std::optional<RegionRect> rectFrom(const engine::Value& arguments);

// "on" of "annotate" and "cleanDesktop": true only for the boolean true.
bool switchedOn(const engine::Value& arguments);

std::optional<bool> cameraOverlayOn(const engine::Value& arguments);
std::optional<StartRequest> start(const engine::Value& arguments);
std::optional<SurfaceSize> setWindow(const engine::Value& arguments);
std::optional<std::string> transcribePath(const engine::Value& arguments);
std::optional<SourceThumbnailRequest> sourceThumbnail(const engine::Value& arguments);
std::optional<FileThumbnailRequest> thumbnail(const engine::Value& arguments);
std::optional<ExportRequest> exportCut(const engine::Value& arguments);
std::optional<AudioPeaksRequest> audioPeaks(const engine::Value& arguments);

// A "segments" list of span maps, as "export" and the player's "load" send it; nothing
// when it is no list or an element is no map.
std::optional<std::vector<ExportSpan>> spans(const engine::Value& segments);

}  // namespace host::arguments
