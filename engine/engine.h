#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "engine/binary_messenger.h"
#include "engine/platform_views.h"

// The embedding: creates the messenger and the view registry, loads the application
// library and gives it the content widget. Main thread only.
namespace engine {

// What the application library receives at its entry point. Everything outlives the
// application library's use of it.
struct AppContext {
  BinaryMessenger* messenger;      // the application's end
  PlatformViewRegistry* views;
  QWidget* content;                // the application places its root widget in here
};

// The application library's entry point, looked up by this name.
inline constexpr const char* kAppEntrySymbol = "brevantaAppMain";
using AppEntry = void (*)(const AppContext* context);

class Engine {
 public:
  Engine();
  ~Engine();

  BinaryMessenger& hostMessenger() { return *host_; }
  BinaryMessenger& appMessenger() { return *app_; }
  PlatformViewRegistry& views() { return views_; }
  // The widget that holds the application's content; owned by the engine until it is
  // placed in a window (Qt parent ownership).
  QWidget* content() const { return content_; }

  // Loads libApp.so by the default rule (beside the executable, then ../lib/brevanta/)
  // and calls its entry point. Returns an empty text on success, else why it failed.
  std::string run();
  // Calls `entry` directly, for tests and programs that link the application in.
  void run(AppEntry entry);

 private:
  std::unique_ptr<BinaryMessenger> host_;
  std::unique_ptr<BinaryMessenger> app_;
  PlatformViewRegistry views_;
  QPointer<QWidget> content_;  // null once a window that owned it has deleted it
  AppContext context_;
};

// The folders searched for libApp.so, in order.
std::vector<std::filesystem::path> applicationLibraryCandidates();

}  // namespace engine

// Exported by the application library.
#define BREVANTA_APP_EXPORT extern "C" __attribute__((visibility("default")))
