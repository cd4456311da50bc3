/*
 * Builds a libavfilter graph from a text description placed between a buffer source and a buffer
 * sink. push feeds the source, and pull drains the sink until it needs more input or reaches its
 * end. The source and sink contexts belong to the graph, which FilterGraph keeps alive beside
 * them.
 */
#include "host/linux/ff_filter_graph.h"

#include <string>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/pixdesc.h>
}

#include "host/linux/ff_error.h"

namespace host::ff {
namespace {

// Frees an AVFilterInOut list on every path.
struct InOutDeleter {
  void operator()(AVFilterInOut* list) const noexcept { avfilter_inout_free(&list); }
};
using InOutPtr = std::unique_ptr<AVFilterInOut, InOutDeleter>;

AVFilterContext* createFilter(AVFilterGraph& graph, const char* filter, const char* name,
                              const std::string& arguments) {
  AVFilterContext* context = nullptr;
  check(avfilter_graph_create_filter(&context, avfilter_get_by_name(filter), name,
                                     arguments.empty() ? nullptr : arguments.c_str(), nullptr,
                                     &graph),
        std::string("Cannot create the filter ") + filter);
  return context;
}

}  // namespace

FilterGraph FilterGraph::video(const VideoFormat& input, const std::string& description,
                               int threads) {
  FilterGraphPtr graph(checkAllocated(avfilter_graph_alloc(), "a filter graph"));
  graph->nb_threads = threads;
  // Each aspect part below 1 becomes 1, so an unknown 0/1 is passed as 1/1. For example,
  // 1920x1080, format 0 and time base 1/1000 give
  // "video_size=1920x1080:pix_fmt=0:time_base=1/1000:pixel_aspect=1/1".
  const std::string sourceArguments =
      "video_size=" + std::to_string(input.width) + "x" + std::to_string(input.height) +
      ":pix_fmt=" + std::to_string(input.pixelFormat) +
      ":time_base=" + std::to_string(input.timeBase.num) + "/" + std::to_string(input.timeBase.den) +
      ":pixel_aspect=" + std::to_string(std::max(1, input.sampleAspect.num)) + "/" +
      std::to_string(std::max(1, input.sampleAspect.den));
  AVFilterContext* source = createFilter(*graph, "buffer", "in", sourceArguments);
  AVFilterContext* sink = createFilter(*graph, "buffersink", "out", {});

  InOutPtr outputs(checkAllocated(avfilter_inout_alloc(), "filter links"));
  // outputs names the source's open output "in" and inputs names the sink's open input "out", so
  // the description's unlabelled ends attach to them.
  outputs->name = av_strdup("in");
  outputs->filter_ctx = source;
  InOutPtr inputs(checkAllocated(avfilter_inout_alloc(), "filter links"));
  inputs->name = av_strdup("out");
  inputs->filter_ctx = sink;
  // The parser may consume or replace both lists through raw pointers, so they are handed over
  // here. Whatever is left is taken back before the result is checked, and it is freed on both
  // paths.
  AVFilterInOut* inputsRaw = inputs.release();
  AVFilterInOut* outputsRaw = outputs.release();
  const int parsed =
      avfilter_graph_parse_ptr(graph.get(), description.c_str(), &inputsRaw, &outputsRaw, nullptr);
  inputs.reset(inputsRaw);
  outputs.reset(outputsRaw);
  check(parsed, "Cannot build the filter graph '" + description + "'");
  check(avfilter_graph_config(graph.get(), nullptr),
        "Cannot configure the filter graph '" + description + "'");
  return FilterGraph(std::move(graph), source, sink);
}

void FilterGraph::push(const AVFrame* frame) {
  check(av_buffersrc_write_frame(source_, frame), "Cannot filter");
}

bool FilterGraph::pull(AVFrame& frame) {
  const int result = av_buffersink_get_frame(sink_, &frame);
  // EAGAIN (more input needed) and EOF (input ended and drained) both give false, and only other
  // negative codes throw.
  if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return false;
  check(result, "Cannot filter");
  return true;
}

}  // namespace host::ff
