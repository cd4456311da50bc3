#include <memory>

#include <gtest/gtest.h>

#include "core/channels/capture_channel.h"
#include "engine/value.h"
#include "tests/core/fake_host.h"
#include "tests/support/log_capture.h"
#include "ui/app/surface.h"

namespace {

using engine::Value;
using engine::ValueMap;
using testing_support::FakeHost;
using ui::Surface;

TEST(SurfaceTest, ResizeSendsTheSurfaceSizeAndDropsAFailure) {
  testing_support::MessengerPair messengers;
  FakeHost host{*messengers.host, core::kCaptureChannelName};
  auto capture = std::make_shared<core::MethodChannelCapture>(*messengers.app);

  ui::resizeFor(capture, Surface::library);
  auto call = host.expectCall("setWindow");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->arguments, Value(ValueMap{{"w", Value::integer(980)},
                                            {"h", Value::integer(700)},
                                            {"minW", Value::integer(760)},
                                            {"minH", Value::integer(540)}}));
  call->result.success({});

  testing_support::LogCapture log;
  ui::resizeFor(capture, Surface::palette);
  call = host.expectCall("setWindow");
  ASSERT_TRUE(call);
  call->result.error("bad_args", "no window");
  ASSERT_TRUE(testing_support::processEventsUntil([&] { return log.contains("no window"); }));

  EXPECT_EQ(ui::surfaceSize(Surface::storyboard), (ui::SurfaceSize{1100, 740, 900, 620}));
  EXPECT_EQ(ui::surfaceSize(Surface::settings), (ui::SurfaceSize{640, 700, 560, 560}));
}

}  // namespace
