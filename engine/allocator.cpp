#include "engine/allocator.h"

#include <malloc.h>

namespace engine {
namespace {

// A 1280 × 720 frame of yuv420p takes 1.4 MB.
constexpr int kLargeBlockBytes = 1 << 20;

}  // namespace

void mapLargeBlocksApart() {
  // Setting the threshold also stops it rising with every large block freed (and the
  // threshold for trimming the main heap's top with it).
  ::mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
}

void releaseFreedMemory() noexcept { ::malloc_trim(0); }

}  // namespace engine
