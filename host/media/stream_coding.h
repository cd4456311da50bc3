#pragma once

#include "host/linux/ff_input.h"

namespace host {

// Whether two streams are coded alike: the same codec, picture size, pixel or sample
// format, rate, channels and decoder configuration, so that one decoder reads the
// compressed samples of both.
bool codedAlike(const ff::StreamInfo& a, const ff::StreamInfo& b);

}  // namespace host
