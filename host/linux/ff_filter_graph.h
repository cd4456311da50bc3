#pragma once

#include <string>

#include "host/linux/ff_handles.h"
#include "host/linux/ff_input.h"

struct AVFilterContext;

// A libavfilter graph with one video input and one video output.
namespace host::ff {

// What the graph's input receives.
struct VideoFormat {
  int width = 0;   // pixels
  int height = 0;
  int pixelFormat = 0;  // an AVPixelFormat value
  Rational timeBase{1, 1000};
  Rational sampleAspect{1, 1};
};

// Move-only; one thread at a time.
class FilterGraph {
 public:
  // Builds `description` (filter-graph syntax, e.g. "scale=640:360,format=yuv420p") between
  // a buffer source of `input` and a buffer sink. `threads` 0 lets FFmpeg choose.
  static FilterGraph video(const VideoFormat& input, const std::string& description, int threads = 0);

  // Feeds one frame (the graph takes its own reference); nullptr ends the input.
  void push(const AVFrame* frame);
  // The next filtered frame into `frame`; false when the graph needs more input or is done.
  bool pull(AVFrame& frame);

 private:
  FilterGraph(FilterGraphPtr graph, AVFilterContext* source, AVFilterContext* sink)
      : graph_(std::move(graph)), source_(source), sink_(sink) {}

  FilterGraphPtr graph_;
  AVFilterContext* source_;  // owned by graph_
  AVFilterContext* sink_;    // owned by graph_
};

}  // namespace host::ff
