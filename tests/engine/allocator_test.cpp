// Memory that work freed goes back to the system: large blocks at once, the rest when the
// background pool's last job of a burst ends.
#include "engine/allocator.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/threads.h"
#include "support/run_task.h"

namespace engine {
namespace {

using testing_support::processEventsUntil;

// The address sanitizer's allocator stands in for the system's and keeps memory on terms of
// its own: the work runs, but what the system's allocator gives back cannot be seen.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizedAllocator = true;
#else
constexpr bool kSanitizedAllocator = false;
#endif
constexpr const char* kSanitizedAllocatorKeepsMemory = "the sanitizer's allocator keeps memory";

// Kilobytes of the process's memory that it allocated itself and that is in RAM now.
long anonymousResidentKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("RssAnon:", 0) == 0) return std::stol(line.substr(8));
  }
  return -1;
}

std::unique_ptr<char[]> filled(std::size_t bytes) {
  auto block = std::make_unique<char[]>(bytes);
  std::memset(block.get(), 1, bytes);
  return block;
}

TEST(Allocator, LargeBlocksFreedBelowOneStillInUseGoBackAtOnce) {
  mapLargeBlocksApart();
  // A first large block freed would raise the allocator's own threshold past frames.
  filled(8 << 20).reset();
  const long before = anonymousResidentKb();
  std::vector<std::unique_ptr<char[]>> frames;
  for (int i = 0; i < 32; ++i) frames.push_back(filled(3 << 20));  // 1080p frames
  // Too large to come from the free pieces of earlier work: it lies above the frames.
  const auto stillInUse = filled(256 << 10);
  frames.clear();
  if (kSanitizedAllocator) GTEST_SKIP() << kSanitizedAllocatorKeepsMemory;
  EXPECT_LT(anonymousResidentKb(), before + 16 * 1024) << "before " << before << " kB";
}

TEST(RunInBackground, MemoryFreedByABurstOfJobsGoesBackWhenTheLastEnds) {
  // Each job fills 32 MB in pieces, as decoders fill frames, and keeps one small result,
  // made last, above them in its thread's arena: the free pieces below it stay in the
  // arena unless they are handed back.
  constexpr std::size_t kPieces = 2048;
  constexpr std::size_t kPieceBytes = 16 * 1024;
  std::mutex resultsMutex;
  std::vector<std::unique_ptr<char[]>> results;
  const int jobs = std::max(2, backgroundThreadCount() - 1);
  const long before = anonymousResidentKb();
  std::atomic<int> done = 0;
  std::atomic<long> busiest = 0;
  for (int i = 0; i < jobs; ++i) {
    runInBackground([&] {
      std::vector<std::unique_ptr<char[]>> pieces(kPieces);
      for (auto& piece : pieces) piece = filled(kPieceBytes);
      auto result = std::make_unique<char[]>(64);
      busiest = std::max(busiest.load(), anonymousResidentKb());
      pieces.clear();
      const std::lock_guard lock(resultsMutex);
      results.push_back(std::move(result));
      ++done;
    });
  }
  ASSERT_TRUE(processEventsUntil([&] { return done == jobs; }, std::chrono::seconds(60)));
  if (kSanitizedAllocator) GTEST_SKIP() << kSanitizedAllocatorKeepsMemory;
  ASSERT_GT(busiest - before, 32 * 1024) << "the jobs' memory was never in RAM";
  // Back to within 16 MB of where it was, once the last job has ended.
  EXPECT_TRUE(processEventsUntil([&] { return anonymousResidentKb() < before + 16 * 1024; },
                                 std::chrono::seconds(30)))
      << "before " << before << " kB, busiest " << busiest << " kB, now " << anonymousResidentKb()
      << " kB";
}

}  // namespace
}  // namespace engine
