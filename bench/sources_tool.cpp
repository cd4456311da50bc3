// The host's source listing, source stills and transcription as one command, timed by
// bench/sources.sh and bench/speech.sh beside their command-line baselines.
//
//   sources_tool list [REPEAT]          lists the capture sources REPEAT times (default 1)
//   sources_tool still KIND ID WIDTH [REPEAT]
//                                       a source still REPEAT times (default 1), written to
//                                       still.png; display 0 is the first display
//   sources_tool transcribe FILE [RECOGNISERS]
//                                       the words of FILE with the default speech model,
//                                       heard by RECOGNISERS processes (default: one per
//                                       spare core), a line each: start, end (ms), text
//   sources_tool windows COUNT          maps COUNT windows of 400 × 300 and waits for EOF
//   sources_tool help                   does nothing else: the start-up alone
#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>
#include <xcb/xcb.h>

#include "host/desktop/source_service.h"
#include "host/desktop/source_thumbnail.h"
#include "host/linux/cancel_flag.h"
#include "host/speech/speech_service.h"
#include "host/speech/speech_transcription.h"

namespace {

int usage() {
  std::fputs("usage: sources_tool list [REPEAT] | still KIND ID WIDTH [REPEAT] |"
             " transcribe FILE [RECOGNISERS] |"
             " windows COUNT | help\n",
             stderr);
  return 2;
}

int list(int repeat) {
  const host::OwnProgram own{host::kOwnWindowClass, static_cast<std::uint32_t>(::getpid())};
  std::size_t count = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < repeat; ++i) count = host::listableSources(host::queryShareableContent(), own).size();
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  std::printf("%zu sources, %.2f ms per listing\n", count, spent.count() / repeat);
  return 0;
}

int still(const std::string& kind, std::int64_t id, std::int64_t width, int repeat) {
  if (kind == "display" && id == 0) id = host::queryShareableContent().displays.at(0).id;
  engine::ByteBuffer png;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < repeat; ++i) png = host::captureSourceThumbnail({kind, id, width, std::nullopt});
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  std::ofstream("still.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  std::printf("%zu bytes, %.2f ms per still\n", png.size(), spent.count() / repeat);
  return 0;
}

int transcribe(const std::string& path, int recognisers) {
  const host::RecogniserSetup setup{
      host::recogniserProgram(), host::sphinx::Model::inFolder(host::kDefaultSpeechModelFolder),
      recognisers};
  const host::CancelFlag never;
  const auto words = host::transcribeFile(path, setup, never);
  for (const host::WordTiming& word : words) {
    std::printf("%lld %lld %s\n", static_cast<long long>(word.startMs),
                static_cast<long long>(word.endMs), word.text.c_str());
  }
  std::printf("%zu words\n", words.size());
  return 0;
}

// Plain windows of another program for the listing to look at.
int windows(int count) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c) != 0) return 1;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const std::string names = std::string("bench") + '\0' + "BenchWindow" + '\0';
  for (int i = 0; i < count; ++i) {
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 400, 300, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(names.size()), names.data());
    const std::string title = "Window " + std::to_string(i + 1);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(title.size()), title.data());
    xcb_map_window(c, window);
  }
  xcb_flush(c);
  std::puts("ready");
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  xcb_disconnect(c);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return usage();
  try {
    if (args[0] == "help") return 0;
    if (args[0] == "list") return list(args.size() > 1 ? std::stoi(args[1]) : 1);
    if (args[0] == "still" && (args.size() == 4 || args.size() == 5)) {
      return still(args[1], std::stoll(args[2]), std::stoll(args[3]),
                   args.size() == 5 ? std::stoi(args[4]) : 1);
    }
    if (args[0] == "transcribe" && (args.size() == 2 || args.size() == 3)) {
      return transcribe(args[1], args.size() == 3 ? std::stoi(args[2]) : host::spareCores());
    }
    if (args[0] == "windows" && args.size() == 2) return windows(std::stoi(args[1]));
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "%s\n", failure.what());
    return 1;
  }
  return usage();
}
