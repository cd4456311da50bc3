// The embedding: the two messenger ends, the view registry, the content widget and the
// loading of the application library.
#include "engine/engine.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QWidget>

#include "base/errors.h"

namespace engine {

namespace {

constexpr const char* kApplicationLibraryName = "libApp.so";

}  // namespace

Engine::Engine() : content_(new QWidget) {
  auto [host, app] = BinaryMessenger::createPair();
  host_ = std::move(host);
  app_ = std::move(app);
  context_ = AppContext{app_.get(), &views_, content_};
}

Engine::~Engine() {
  // Once placed in a window, the window owns and deletes the content; until then, we do.
  if (content_ && content_->parent() == nullptr) delete content_.data();
}

std::vector<std::filesystem::path> applicationLibraryCandidates() {
  const std::filesystem::path executableFolder =
      QCoreApplication::applicationDirPath().toStdString();
  return {executableFolder, (executableFolder / ".." / "lib" / "brevanta").lexically_normal()};
}

std::string Engine::run() {
  const auto folders = applicationLibraryCandidates();
  for (const auto& folder : folders) {
    const auto path = folder / kApplicationLibraryName;
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(path, ignored)) continue;

    // The library stays loaded for the rest of the program: its code runs behind every
    // widget and handler it installs.
    QLibrary library(QString::fromStdString(path.string()));
    if (!library.load()) {
      return "Cannot load " + path.string() + ": " + library.errorString().toStdString();
    }
    auto entry = reinterpret_cast<AppEntry>(library.resolve(kAppEntrySymbol));
    if (entry == nullptr) {
      return path.string() + " has no entry point " + kAppEntrySymbol;
    }
    try {
      run(entry);
    } catch (...) {
      return "The application library failed to start: " + base::describeCurrentFailure();
    }
    return {};
  }
  std::string searched;
  for (const auto& folder : folders) searched += (searched.empty() ? "" : ", ") + folder.string();
  return std::string(kApplicationLibraryName) + " was not found in " + searched;
}

void Engine::run(AppEntry entry) { entry(&context_); }

}  // namespace engine
