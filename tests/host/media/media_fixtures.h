#pragma once

// Media fixtures made at test time with the ffmpeg command line (lavfi sources), and
// readings of the results through ffmpeg/ffprobe, so tests check our output with an
// independent decoder.

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <QProcess>
#include <QStringList>

#include "base/file_descriptor.h"
#include "host/media/mp4_boxes.h"

namespace media_fixtures {

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "brevanta-media-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  // The names of the files in the folder, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
  }

 private:
  std::filesystem::path path_;
};

// Runs a program with an argument list (no shell) and returns its standard output; a
// failure throws with its error output.
inline QByteArray run(const QString& program, const std::vector<std::string>& arguments) {
  QStringList list;
  for (const auto& argument : arguments) list << QString::fromStdString(argument);
  QProcess process;
  process.start(program, list);
  process.waitForFinished(-1);
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    throw std::runtime_error(program.toStdString() + " failed: " +
                             process.readAllStandardError().toStdString());
  }
  return process.readAllStandardOutput();
}

inline QByteArray ffmpeg(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"-hide_banner", "-nostdin", "-v", "error", "-y"});
  return run("ffmpeg", arguments);
}

// A generated clip: H.264 video of a solid colour (or none), one AAC 48 kHz stereo track
// per entry of `tones` (a sine of that frequency, 0 for silence), keyframes every
// `keyframeEvery` frames.
struct Clip {
  double seconds = 1.0;
  bool video = true;
  int width = 320;
  int height = 240;
  int fps = 30;
  std::string color = "red";
  std::string pattern;  // a moving lavfi source ("testsrc2") in place of the colour
  std::vector<int> tones = {440};
  int keyframeEvery = 30;
  bool timecodeTrack = false;  // adds a data (timecode) track
};

inline std::filesystem::path makeClip(const std::filesystem::path& path, const Clip& clip) {
  const std::string seconds = std::to_string(clip.seconds);
  std::vector<std::string> args;
  int inputs = 0;
  std::vector<std::string> maps;
  if (clip.video) {
    const std::string picture = clip.pattern.empty() ? "color=c=" + clip.color + ":" : clip.pattern + "=";
    args.insert(args.end(), {"-f", "lavfi", "-i",
                             picture + "s=" + std::to_string(clip.width) + "x" + std::to_string(clip.height) +
                                 ":r=" + std::to_string(clip.fps) + ":d=" + seconds});
    maps.insert(maps.end(), {"-map", std::to_string(inputs++) + ":v"});
  }
  for (int tone : clip.tones) {
    const std::string source = tone > 0 ? "sine=frequency=" + std::to_string(tone) +
                                              ":sample_rate=48000:duration=" + seconds
                                        : "anullsrc=r=48000:cl=stereo:d=" + seconds;
    args.insert(args.end(), {"-f", "lavfi", "-i", source});
    maps.insert(maps.end(), {"-map", std::to_string(inputs++) + ":a"});
  }
  args.insert(args.end(), maps.begin(), maps.end());
  if (clip.video) {
    args.insert(args.end(), {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                             "-g", std::to_string(clip.keyframeEvery), "-keyint_min",
                             std::to_string(clip.keyframeEvery), "-sc_threshold", "0"});
  }
  if (!clip.tones.empty()) args.insert(args.end(), {"-c:a", "aac", "-ac", "2", "-ar", "48000"});
  if (clip.timecodeTrack) args.insert(args.end(), {"-timecode", "00:00:00:00"});
  args.insert(args.end(), {"-t", seconds, path.string()});
  ffmpeg(args);
  return path;
}

// The container's duration in seconds.
inline double durationOf(const std::filesystem::path& path) {
  return run("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0",
                         path.string()})
      .trimmed()
      .toDouble();
}

// One entry of `entry` ("pts_time", "key_frame") for each of the file's video frames, in
// presentation order.
inline std::vector<QByteArray> frameEntries(const std::filesystem::path& path, const std::string& entry) {
  std::vector<QByteArray> values;
  for (const QByteArray& line : run("ffprobe", {"-v", "error", "-select_streams", "v", "-show_entries",
                                                "frame=" + entry, "-of", "csv=p=0", path.string()})
                                    .split('\n')) {
    // The first frame's side data adds a line without a value.
    if (!line.trimmed().isEmpty()) values.push_back(line.split(',').front());
  }
  return values;
}

// The presentation times (s) of the file's video frames.
inline std::vector<double> frameTimes(const std::filesystem::path& path) {
  std::vector<double> times;
  for (const QByteArray& value : frameEntries(path, "pts_time")) times.push_back(value.toDouble());
  return times;
}

// The numbers of the file's video keyframes, counting its frames from 0.
inline std::vector<int> keyframeNumbers(const std::filesystem::path& path) {
  const std::vector<QByteArray> keys = frameEntries(path, "key_frame");
  std::vector<int> numbers;
  for (std::size_t n = 0; n < keys.size(); ++n) {
    if (keys[n] == "1") numbers.push_back(static_cast<int>(n));
  }
  return numbers;
}

// What ffmpeg reports while decoding the whole file: empty when every packet decodes.
inline std::string decodeErrors(const std::filesystem::path& path) {
  QProcess process;
  process.start("ffmpeg", {"-hide_banner", "-nostdin", "-v", "error", "-i", QString::fromStdString(path.string()),
                           "-f", "null", "-"});
  process.waitForFinished(-1);
  const std::string errors = process.readAllStandardError().toStdString();
  return process.exitCode() == 0 ? errors : "ffmpeg failed: " + errors;
}

// One line per stream: "codec_type,codec_name".
inline std::vector<std::string> streamsOf(const std::filesystem::path& path) {
  const QByteArray out = run("ffprobe", {"-v", "error", "-show_entries", "stream=codec_type,codec_name",
                                         "-of", "csv=p=0", path.string()});
  std::vector<std::string> lines;
  for (const QByteArray& line : out.trimmed().split('\n')) lines.push_back(line.trimmed().toStdString());
  return lines;
}

// The digest of the compressed video samples of `paths` read one after another
// (timestamps left out): equal digests mean the samples were copied, not re-encoded.
inline std::string videoDigest(const std::vector<std::filesystem::path>& paths) {
  const auto list = paths.front().parent_path() / "digest-list.txt";
  {
    std::ofstream out(list);
    for (const auto& path : paths) out << "file '" << path.string() << "'\n";
  }
  const QByteArray digest = ffmpeg({"-f", "concat", "-safe", "0", "-i", list.string(), "-map", "0:v",
                                    "-c", "copy", "-f", "md5", "pipe:1"});
  std::filesystem::remove(list);
  return digest.trimmed().toStdString();
}
inline std::string videoDigest(const std::filesystem::path& path) {
  return videoDigest(std::vector<std::filesystem::path>{path});
}

// The types of the MP4 file's top-level boxes, in order.
inline std::vector<std::string> topLevelBoxTypes(const std::filesystem::path& path) {
  const base::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  std::vector<std::string> types;
  for (const host::mp4::FileBox& box : host::mp4::boxesOfFile(fd.get(), std::filesystem::file_size(path))) {
    types.push_back(box.type);
  }
  return types;
}

struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;
};

// The colour of pixel (x, y) of the frame showing at `seconds`.
inline Rgb pixelAt(const std::filesystem::path& path, double seconds, int x, int y) {
  const QByteArray bytes =
      ffmpeg({"-ss", std::to_string(seconds), "-i", path.string(), "-frames:v", "1", "-vf",
              "format=rgb24,crop=1:1:" + std::to_string(x) + ":" + std::to_string(y), "-f", "rawvideo",
              "-pix_fmt", "rgb24", "pipe:1"});
  if (bytes.size() < 3) throw std::runtime_error("no frame at " + std::to_string(seconds));
  return {static_cast<unsigned char>(bytes[0]), static_cast<unsigned char>(bytes[1]),
          static_cast<unsigned char>(bytes[2])};
}

// True when the two colours differ by at most `tolerance` in every channel.
inline bool near(const Rgb& a, const Rgb& b, int tolerance = 24) {
  return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
         std::abs(a.blue - b.blue) <= tolerance;
}

// The first audio track mixed to mono 16-bit samples at `rate`.
inline std::vector<std::int16_t> monoSamples(const std::filesystem::path& path, int rate = 48000) {
  const QByteArray bytes = ffmpeg({"-i", path.string(), "-vn", "-ac", "1", "-ar", std::to_string(rate),
                                   "-f", "s16le", "pipe:1"});
  std::vector<std::int16_t> samples(static_cast<std::size_t>(bytes.size()) / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

// Root mean square of samples from `from` to `to` seconds, as a fraction of full scale.
inline double loudness(const std::vector<std::int16_t>& samples, double from, double to, int rate = 48000) {
  const auto begin = static_cast<std::size_t>(std::max(0.0, from * rate));
  const auto end = std::min(samples.size(), static_cast<std::size_t>(to * rate));
  if (end <= begin) return 0.0;
  double sum = 0;
  for (std::size_t i = begin; i < end; ++i) sum += double(samples[i]) * samples[i];
  return std::sqrt(sum / double(end - begin)) / 32768.0;
}

// A path that names no regular file, as a take's media from outside may: each must be
// refused at once, without blocking or reading without end.
struct HostilePath {
  const char* what;
  std::filesystem::path path;
};

// In `folder`: a FIFO nobody writes to (also the stand-in for a file on a mount that never
// answers), a folder, and a link to a device that never ends; and a device itself.
inline std::vector<HostilePath> hostileMediaPaths(const std::filesystem::path& folder) {
  const std::filesystem::path fifo = folder / "fifo.mp4";
  if (::mkfifo(fifo.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
  std::filesystem::create_directory(folder / "folder.mp4");
  std::filesystem::create_symlink("/dev/zero", folder / "zero.mp4");
  return {{"a FIFO", fifo},
          {"a folder", folder / "folder.mp4"},
          {"a link to a device", folder / "zero.mp4"},
          {"a device", "/dev/null"}};
}

}  // namespace media_fixtures
