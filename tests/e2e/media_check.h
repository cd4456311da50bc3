#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <QStringList>

// Readings of media files through the ffmpeg command line, an independent decoder.
namespace e2e {

// Runs `program` with `arguments` (no shell) to its end and gives its standard output;
// throws std::runtime_error with its error output when it fails or does not end within
// two minutes.
std::string runProgram(const QString& program, const QStringList& arguments);

// What a full decode of a media file finds.
struct MediaReading {
  std::string videoCodec;  // empty when the file has no video
  std::string audioCodec;  // empty when the file has no audio
  int width = 0;           // pixels
  int height = 0;
  int sampleRate = 0;      // Hz
  int channels = 0;
  long long videoFrames = 0;  // frames decoded
  long long audioFrames = 0;
  long long durationMs = 0;   // of the container, truncated
};

// Decodes every frame of `file` (ffprobe -count_frames). Throws when ffprobe fails.
MediaReading readMedia(const std::filesystem::path& file);

// Decodes the whole file with ffmpeg and gives its error output: empty when every packet
// decoded. Throws when ffmpeg cannot read the file at all.
std::string decodeErrors(const std::filesystem::path& file);

// Root mean square (0 to 1) of the first audio track near `frequencyHz`, mixed to mono;
// of its first `seconds` only, when given.
double soundLevel(const std::filesystem::path& file, int frequencyHz, double seconds = 0);

}  // namespace e2e
