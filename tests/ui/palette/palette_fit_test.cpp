#include <algorithm>
#include <memory>
#include <string>

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "core/startup.h"
#include "engine/platform_views.h"
#include "tests/core/recorder/recorder_store_fixture.h"
#include "ui/app/navigation.h"
#include "ui/app/navigator.h"
#include "ui/l10n/app_localizations.h"
#include "ui/palette/hotkey_hints.h"
#include "ui/palette/palette.h"
#include "ui/palette/recorder_palette.h"

namespace {

using engine::Value;
using engine::ValueMap;
using testing_support::drainEvents;
using testing_support::runTask;

// The palette in a window of the size the program opens with, whose host applies every
// resize the palette asks for, in one language.
class PaletteFitTest : public testing_support::RecorderStoreTest,
                       public testing::WithParamInterface<QString> {
 protected:
  PaletteFitTest() {
    ui::installAppLocalizations(ui::lookupAppLocalizations(GetParam()));
    host.replyAlways("systemAudioStandby");
    host.replyAlways("sourceThumbnail", Value(engine::ByteBuffer{}));
  }
  ~PaletteFitTest() override {
    delete screen;  // before the store and the host it shows
    ui::installAppLocalizations(std::nullopt);
  }

  void open() {
    initialise();
    screen = new ui::RecorderPalette(store, navigation, &window);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen);
    window.resize(420, 640);
    window.show();
    settle();
  }

  // Lets every answer arrive, and applies the window sizes the palette asks for as the
  // host does, until it asks for none.
  void settle() {
    for (int round = 0; round < 10; ++round) {
      drainEvents();
      screen->flush();
      drainEvents();
      auto& pending = host.pending();
      const auto resize = std::ranges::find_if(
          pending, [](const auto& call) { return call.method == "setWindow"; });
      if (resize == pending.end()) return;
      const ValueMap& size = *resize->arguments.asMap();
      window.resize(static_cast<int>(size.find("w")->toInt64()),
                    static_cast<int>(size.find("h")->toInt64()));
      resize->result.success({});
      pending.erase(resize);
    }
    ADD_FAILURE() << "the palette kept asking for another size";
  }

  // Answers the waiting call of `method`, or fails it with `code` and `failure`.
  void reply(const std::string& method, const Value& value = {}, const char* failure = nullptr,
             const char* code = "failed") {
    ASSERT_TRUE(testing_support::processEventsUntil([&] {
      return std::ranges::any_of(host.pending(), [&](const auto& c) { return c.method == method; });
    })) << method;
    auto& pending = host.pending();
    const auto call =
        std::ranges::find_if(pending, [&](const auto& c) { return c.method == method; });
    if (failure) {
      call->result.error(code, failure);
    } else {
      call->result.success(value);
    }
    pending.erase(call);
  }

  void record() {
    auto task = store->startRecording();
    reply("start");
    runTask(std::move(task));
    clock.advance(std::chrono::seconds(75));
    store->onTick();
  }

  // Every line of the column shows whole, without a scroll bar, in a window no smaller than
  // the palette's.
  void expectWhole(const char* state) {
    settle();
    SCOPED_TRACE(state);
    ui::palette::detail::Palette& palette = screen->palette();
    auto* scroll = palette.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "the column scrolls";
    const QRect viewport(scroll->viewport()->mapToGlobal(QPoint()), scroll->viewport()->size());
    std::vector<QWidget*> lines;
    for (QWidget* child : palette.findChildren<QWidget*>()) {
      // HotkeyHints has no meta-object of its own, so findChild cannot tell it apart.
      if (qobject_cast<QLabel*>(child) || dynamic_cast<ui::palette::detail::HotkeyHints*>(child)) {
        lines.push_back(child);
      }
    }
    for (QWidget* line : lines) {
      auto* label = qobject_cast<QLabel*>(line);
      const std::string text = label ? label->text().toStdString() : "the hot keys";
      if (!line->isVisibleTo(&palette) || (label && label->text().trimmed().isEmpty())) continue;
      const QRect shown(line->mapToGlobal(QPoint()), line->size());
      EXPECT_TRUE(viewport.contains(shown)) << text << " lies beyond the window's edge";
      if (line->hasHeightForWidth()) {
        EXPECT_GE(line->height(), line->heightForWidth(line->width())) << text << " is cut";
      }
    }
    EXPECT_EQ(window.width(), 420);
    EXPECT_GE(window.height(), 640);
  }

  engine::PlatformViewRegistry views;
  core::AppCore app{*messengers.app, views};  // for the openings only
  QStackedWidget stack;
  ui::Navigator navigator{stack};
  ui::Navigation navigation{app, navigator};
  QWidget window;
  ui::RecorderPalette* screen = nullptr;
};

// Idle, refused, recording with a scrap, paused, saved with an error, and a take whose
// parts wait for room: each state shows all its lines at the size the window opens with.
TEST_P(PaletteFitTest, EveryStateShowsAllItsLines) {
  open();
  expectWhole("idle");

  auto camera = store->toggleCamera(true);
  reply("requestCameraPermission", Value(false));
  runTask(std::move(camera));
  expectWhole("camera refused");

  record();
  store->scrapLast10();
  expectWhole("recording, scrapped");

  auto pause = store->pauseToggle();
  reply("pause");
  runTask(std::move(pause));
  expectWhole("paused");

  auto stop = store->stopRecording();
  reply("stop", Value(ValueMap{{"path", takePath("Brevanta 2026-12-01 at 21.40.09.mp4")},
                               {"durationMs", 75000},
                               {"width", 1920},
                               {"height", 1080}}));
  runTask(std::move(stop));
  auto annotate = store->toggleAnnotate(true);
  reply("annotate", {}, "The drawing sheet could not be shown on this display.");
  runTask(std::move(annotate));
  expectWhole("saved, with an error");

  record();
  stop = store->stopRecording();
  reply("stop", {}, "No room on the disk", "parts_kept");
  runTask(std::move(stop));
  expectWhole("parts kept");
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, PaletteFitTest,
                         testing::ValuesIn(ui::catalogueLanguages()),
                         [](const testing::TestParamInfo<QString>& info) {
                           return info.param.toStdString();
                         });

}  // namespace
