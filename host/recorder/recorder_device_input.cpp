/*
 * Opens the X11 screen grabber through libavdevice. openScreenInput turns a ScreenArea into
 * grabber options and a display URL, and openDevice looks the device up, opens it and frees the
 * options, throwing on failure.
 */
#include "host/recorder/recorder_device_input.h"

#include <cstdlib>

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include "host/linux/ff_error.h"

namespace host {
namespace {

const AVInputFormat& deviceFormat(const char* name) {
  // The static's initializer runs once, thread-safely, so devices are registered before any lookup
  // however many recordings start.
  static const bool registered = [] {
    avdevice_register_all();
    return true;
  }();
  (void)registered;
  const AVInputFormat* format = av_find_input_format(name);
  if (format == nullptr) throw ff::Error(std::string("No input device named ") + name);
  return *format;
}

ff::InputContextPtr openDevice(const char* formatName, const std::string& url,
                               AVDictionary* options, const std::string& what) {
  AVFormatContext* context = ff::checkAllocated(avformat_alloc_context(), "an input");
  const int opened = avformat_open_input(&context, url.c_str(), &deviceFormat(formatName), &options);
  // Freed on success and failure alike: the dictionary then holds only the options the device left
  // unused.
  av_dict_free(&options);
  // avformat_open_input frees the context itself when it fails.
  ff::check(opened, "Cannot open " + what);
  return ff::InputContextPtr(context);
}

}  // namespace

ff::InputContextPtr openScreenInput(const ScreenArea& area, int framesPerSecond) {
  AVDictionary* options = nullptr;
  av_dict_set(&options, "framerate", std::to_string(framesPerSecond).c_str(), 0);
  av_dict_set(&options, "draw_mouse", "1", 0);
  const char* display = std::getenv("DISPLAY");
  std::string url = display != nullptr ? display : "";
  // A window is captured by id; a rectangle puts its size in video_size and its corner in the URL,
  // so DISPLAY ":0" with a 1280x720 rect at (100, 50) gives ":0+100,50".
  if (area.window) {
    av_dict_set_int(&options, "window_id", *area.window, 0);
  } else {
    av_dict_set(&options, "video_size",
                (std::to_string(area.rect.width) + "x" + std::to_string(area.rect.height)).c_str(), 0);
    url += "+" + std::to_string(area.rect.x) + "," + std::to_string(area.rect.y);
  }
  return openDevice("x11grab", url, options, "the screen");
}

}  // namespace host
