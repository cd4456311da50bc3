// The embedding: what the application's entry point receives, who owns the content widget,
// where the application library is looked for, and the platform view registry.
#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/method_channel.h"
#include "support/run_task.h"

namespace engine {
namespace {

using testing_support::runTask;

// Stands in for the application library's entry point.
const AppContext* receivedContext = nullptr;
void recordingEntry(const AppContext* context) { receivedContext = context; }

TEST(Engine, EntryPointGetsTheApplicationsEndTheViewsAndTheContent) {
  Engine engine;
  receivedContext = nullptr;
  engine.run(&recordingEntry);
  ASSERT_NE(receivedContext, nullptr);
  EXPECT_EQ(receivedContext->messenger, &engine.appMessenger());
  EXPECT_EQ(receivedContext->views, &engine.views());
  EXPECT_EQ(receivedContext->content, engine.content());

  // The application's end really talks to the host's end.
  MethodChannel host(engine.hostMessenger(), "brevanta/capture");
  MethodChannel app(*receivedContext->messenger, "brevanta/capture");
  auto registration = host.setMethodCallHandler(
      [](const MethodCall&, MethodResult result) { result.success(true); });
  EXPECT_EQ(runTask(app.invokeMethod("permissions")), Value(true));
}

TEST(Engine, ContentIsDeletedOnceWhetherOrNotAWindowTookIt) {
  QPointer<QWidget> unplaced;
  {
    Engine engine;
    unplaced = engine.content();
  }
  EXPECT_TRUE(unplaced.isNull());

  // As in the host: the window goes first and takes the content with it.
  QPointer<QWidget> placed;
  {
    Engine engine;
    auto window = std::make_unique<QMainWindow>();
    window->setCentralWidget(engine.content());
    placed = engine.content();
    window.reset();
    EXPECT_TRUE(placed.isNull());
    EXPECT_EQ(engine.content(), nullptr);
  }
}

TEST(Engine, LooksForTheApplicationBesideTheProgramThenInItsLibraryFolder) {
  const std::filesystem::path folder = QCoreApplication::applicationDirPath().toStdString();
  EXPECT_EQ(applicationLibraryCandidates(),
            (std::vector<std::filesystem::path>{
                folder, (folder.parent_path() / "lib" / "brevanta").lexically_normal()}));
}

TEST(PlatformViewRegistry, MakesViewsByTypeForTheGivenParent) {
  PlatformViewRegistry registry;
  QWidget parent;
  EXPECT_EQ(registry.createView("brevanta/player-view", &parent), nullptr);

  registry.registerViewFactory("brevanta/player-view",
                               [](QWidget* p) { return new QLabel("first", p); });
  registry.registerViewFactory("brevanta/player-view",
                               [](QWidget* p) { return new QLabel("second", p); });
  auto* view = qobject_cast<QLabel*>(registry.createView("brevanta/player-view", &parent));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->parent(), &parent);
  EXPECT_EQ(view->text(), "second");
  EXPECT_EQ(registry.createView("other", &parent), nullptr);
}

}  // namespace
}  // namespace engine
