#pragma once

#include <cstdint>

#include <QSize>

#include "engine/value.h"
#include "host/contract/capture_services.h"
#include "host/desktop/shareable_content.h"

// A still of a capture source, for the recorder's source picker.
namespace host {

// The largest side of a source thumbnail in pixels: a wild request is capped so that it
// cannot claim gigabytes.
inline constexpr int kMaxSourceThumbnailSide = 8192;

// `maxWidth` wide, and as high as `base` is in proportion, truncated toward zero and at
// least 1 (a 1512 × 982 display at 360 gives 360 × 233). Each side lies within
// 1 … kMaxSourceThumbnailSide.
QSize sourceThumbnailSize(std::int64_t maxWidth, const PointRect& base);

// One grab of the display, the region of it, or the window that `request` names (a
// region is measured in points from the display's or the window's top-left corner),
// scaled to sourceThumbnailSize and encoded as PNG. A display shows as it is on screen
// now, and whatever of it lies off the screen stays black; a window shows whole, from its
// own picture, where the X server keeps one (else as the screen shows it), after its
// program has drawn what was covered (at most xcb::WindowPixmap::kRepaintWait). Blocking,
// a few round trips to the X server; any thread. Throws CaptureError ("Display no longer
// available.", "Window no longer available — was it closed?", a failure to read the
// screen, "Could not encode thumbnail.").
engine::ByteBuffer captureSourceThumbnail(const SourceThumbnailRequest& request);

}  // namespace host
