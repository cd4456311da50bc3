#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace host {

// Makes the fragmented MP4 at `path` a regular one where it lies, without moving or
// rewriting its samples: a full index of them is appended and flushed, then one write of
// 16 bytes turns everything from the initial index up to the new one into a single media
// data box. Whenever it stops, even in a crash, the file plays: fragmented before that
// write, regular after it. Readers open a regular file without walking its fragments.
//
// Returns nothing once the file is regular, else why it was left as it was (a layout it
// does not know, a file it cannot write). Blocking; any thread; nobody may write the file
// meanwhile.
std::optional<std::string> finalizeFragmentedMp4(const std::filesystem::path& path);

}  // namespace host
