#pragma once

// How the process's allocator holds memory. Media work comes in bursts of large buffers
// (frames of several decoders, filters and encoders at once, on several threads), and the
// allocator's defaults keep what such a burst freed for reuse: in the heap of an arena for
// each thread that allocated at once, scattered between blocks still in use, where no
// later burst may need it.
namespace engine {

// Large blocks (a video frame and up) are mapped apart and unmapped as soon as they are
// freed, instead of joining an arena's heap once a first one was freed. Call once at start,
// before other threads allocate.
void mapLargeBlocksApart();

// Hands back to the system every free page that the arenas hold. Any thread; it takes each
// arena's lock in turn, so it is for the end of a burst of work, not for every job.
void releaseFreedMemory() noexcept;

}  // namespace engine
