#pragma once

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace testing_support {

// What going once round a window's Tab chain showed.
struct TabWalk {
  // Controls that look different while they have the keyboard focus than once it has left
  // them: they draw a focus sign of their own.
  std::vector<std::string> ownSigns;
  // Controls at which no focus showed, by the walk's `shown`.
  std::vector<std::string> unmarked;
  // Stops that are no control but what holds controls: a scroll area, its viewport, a
  // screen. Their ring would frame a whole column or window.
  std::vector<std::string> holders;
  // Whether Tab came back round to the first control it reached.
  bool roundTrip = false;
};

// Presses Tab in `window`, which must be active, until the focus is back on the first
// control that Tab reached (at most `maxStops` presses), and asks `shown` at each stop
// whether the focus shows. Text fields are not compared: their caret is theirs to show.
TabWalk walkTheTabChain(QWidget& window, const std::function<bool()>& shown, int maxStops = 80);

}  // namespace testing_support
