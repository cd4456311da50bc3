#pragma once

#include <string>

// One question to the sound server about an output.
namespace host::pulse {

// Whether anything plays on `sink` now; false when nothing does, or when the server does
// not answer within a second. Blocking (a connection and one round trip); any thread.
bool playing(const std::string& sink);

}  // namespace host::pulse
