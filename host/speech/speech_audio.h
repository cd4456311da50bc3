#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

// The sound of a take as the recogniser hears it.
namespace host {

struct SpeechAudio {
  std::vector<std::int16_t> samples;  // mono at sphinx::kSampleRate
  std::int64_t startMs = 0;           // where the first sample lies in the take's timeline
};

// The file's first audio stream, decoded whole and mixed down. Blocking; any thread.
// Throws ff::Error when the file cannot be read or decoded, CaptureError when it has no
// audio.
SpeechAudio readSpeechAudio(const std::filesystem::path& path);

}  // namespace host
