#pragma once

#include "host/contract/capture_services.h"
#include "host/contract/player_endpoint.h"

// The composition of the program's services: each area of the host wires its
// implementation in here, so that the main window and the bridges know only the contracts.
namespace host {

// The capture services of this build, as the program runs them.
CaptureServices makeSystemCaptureServices();
// The player's endpoint over libmpv.
PlayerEndpointFactory systemPlayerEndpoint();

}  // namespace host
