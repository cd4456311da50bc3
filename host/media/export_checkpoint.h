#pragma once

#include "host/contract/capture_error.h"

// Where an export may pause or stop: the loops that judge and write a cut call
// exportCheckpoint() between the packets they read or write.
namespace host {

// Thrown at a checkpoint when the program is ending. No other way of writing the cut is
// tried after it; the attempt's temporary file is removed as after any failure.
class ExportStopped : public CaptureError {
 public:
  ExportStopped();
};

// In an export that runs in a lane of the background pool, gives its place to the exports
// waiting there once it has had its turn, and goes on when its turn comes round again
// (engine::WorkLane::takeTurn); elsewhere it only looks whether the program is ending.
// Throws ExportStopped when it is.
void exportCheckpoint();

}  // namespace host
