#pragma once

#include <string>

#include <qcoro/qcorotask.h>

// Fire-and-forget work on the main event loop.
namespace base {

// Starts `task` and lets it run to its end on its own. A failure is caught and written to
// the debug log with `what` in front, never rethrown into the event loop.
void spawn(QCoro::Task<void> task, std::string what = {});

}  // namespace base
