// Media files from outside as every media service opens them.
#include <chrono>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/linux/ff_error.h"
#include "host/linux/ff_input.h"
#include "tests/host/media/media_fixtures.h"

namespace host {
namespace {

using media_fixtures::ScratchFolder;
using testing::HasSubstr;

std::string failureOfOpening(const std::filesystem::path& path,
                             std::chrono::milliseconds deadline = ff::kMediaReadDeadline) {
  try {
    ff::Input::open(path, deadline);
  } catch (const ff::Error& failure) {
    return failure.what();
  }
  return "opened";
}

TEST(MediaInput, WhatIsNotARegularFileIsRefusedWithoutWaiting) {
  ScratchFolder folder;
  for (const auto& [what, path] : media_fixtures::hostileMediaPaths(folder.path())) {
    SCOPED_TRACE(what);
    EXPECT_EQ(failureOfOpening(path),
              "Cannot open media file '" + path.string() + "': not a regular file");
  }
}

// The stand-in for a file on a mount that stopped answering: a deadline that has passed
// before the first read.
TEST(MediaInput, AFileThatDoesNotAnswerInTimeFailsWithAClearText) {
  ScratchFolder folder;
  const auto take = media_fixtures::makeClip(folder / "take.mp4", {.seconds = 1});
  EXPECT_THAT(failureOfOpening(take, std::chrono::milliseconds(0)),
              HasSubstr("'" + take.string() + "': the file did not answer within 0 s"));
  EXPECT_EQ(failureOfOpening(take), "opened");
}

}  // namespace
}  // namespace host
