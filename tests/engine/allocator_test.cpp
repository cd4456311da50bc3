// Large blocks freed go back to the system at once.
#include "engine/allocator.h"

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace engine {
namespace {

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
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's allocator keeps memory on terms of its own";
#endif
  mapLargeBlocksApart();
  // A first large block freed would raise the allocator's own threshold past frames.
  filled(8 << 20).reset();
  const long before = anonymousResidentKb();
  std::vector<std::unique_ptr<char[]>> frames;
  for (int i = 0; i < 32; ++i) frames.push_back(filled(3 << 20));  // 1080p frames
  // Too large to come from the free pieces of earlier work: it lies above the frames.
  const auto stillInUse = filled(256 << 10);
  frames.clear();
  EXPECT_LT(anonymousResidentKb(), before + 16 * 1024) << "before " << before << " kB";
}

}  // namespace
}  // namespace engine
