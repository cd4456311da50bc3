#pragma once

#include "host/linux/ff_encoder.h"

namespace host {

// How the recorder encodes a take's picture of `width` × `height` pixels at `frameRate`.
// The export encodes the pieces it puts between a take's copied frames with these too, so
// that they decode with the take's own parameter sets: this is the one place they are made.
ff::H264Settings recordingVideoSettings(int width, int height, ff::Rational frameRate);

}  // namespace host
