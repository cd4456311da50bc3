/*
 * Reads media files back by running the ffmpeg tools as child processes and parsing what they
 * print. runProgram is the common runner: it waits up to two minutes, turns a timeout, crash or
 * nonzero exit into std::runtime_error, and returns standard output. readMedia and soundLevel go
 * through it. decodeErrors runs its own process because on success it wants standard error, not
 * standard output. readMedia turns ffprobe's JSON into a MediaReading, and soundLevel turns
 * band-filtered raw samples into one level.
 */
#include "e2e/media_check.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include <QProcess>

#include "base/json.h"

namespace e2e {

namespace {

QString qPath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

}  // namespace

std::string runProgram(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  // 120000 ms is the two-minute limit; on timeout the child is killed and waited for before
  // throwing, so it does not outlive the call.
  if (!process.waitForFinished(120000)) {
    process.kill();
    process.waitForFinished();
    throw std::runtime_error(program.toStdString() + " did not finish");
  }
  // A crash (not NormalExit) counts as failure even when its exit code reads 0; the message
  // carries the whole command line and the tool's error output.
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    throw std::runtime_error(program.toStdString() + " " + arguments.join(' ').toStdString() +
                             " failed: " + process.readAllStandardError().toStdString());
  }
  return process.readAllStandardOutput().toStdString();
}

MediaReading readMedia(const std::filesystem::path& file) {
  const base::Json probed = base::Json::parse(runProgram(
      "ffprobe", {"-v", "error", "-count_frames", "-show_entries",
                  "stream=codec_type,codec_name,width,height,sample_rate,channels,nb_read_frames:"
                  "format=duration",
                  "-of", "json", qPath(file)}));
  MediaReading reading;
  // Only the first video stream and the first audio stream fill the reading, because later ones
  // find the codec field already set; JSON without "streams" leaves every field at its default.
  for (const auto& stream : probed.value("streams", base::Json::array())) {
    // ffprobe prints frame counts and sample rates as strings, hence stoll and stoi, with "0"
    // standing in when the field is absent.
    const long long frames = std::stoll(stream.value("nb_read_frames", "0"));
    if (stream["codec_type"] == "video" && reading.videoCodec.empty()) {
      reading.videoCodec = stream["codec_name"];
      reading.width = stream["width"];
      reading.height = stream["height"];
      reading.videoFrames = frames;
    } else if (stream["codec_type"] == "audio" && reading.audioCodec.empty()) {
      reading.audioCodec = stream["codec_name"];
      reading.sampleRate = std::stoi(stream.value("sample_rate", "0"));
      reading.channels = stream.value("channels", 0);
      reading.audioFrames = frames;
    }
  }
  const std::string duration = probed["format"].value("duration", "0");
  // Seconds as text become truncated milliseconds: "2.0471" gives 2047.
  reading.durationMs = static_cast<long long>(std::stod(duration) * 1000.0);
  return reading;
}

std::string decodeErrors(const std::filesystem::path& file) {
  QProcess process;
  process.start("ffmpeg", {"-hide_banner", "-nostdin", "-v", "error", "-i", qPath(file), "-f",
                           "null", "-"});
  // The output goes to the null muxer, so only decoding happens; on success, standard error holds
  // the decode errors printed at -v error.
  if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    throw std::runtime_error("ffmpeg cannot decode " + file.string() + ": " +
                             process.readAllStandardError().toStdString());
  }
  return process.readAllStandardError().toStdString();
}

double soundLevel(const std::filesystem::path& file, int frequencyHz, double seconds) {
  QString band = QString("bandpass=f=%1:width_type=q:width=8").arg(frequencyHz);
  // The trim comes before the band-pass: 0.2 s at 880 Hz gives
  // "atrim=end=0.2,bandpass=f=880:width_type=q:width=8".
  if (seconds > 0) band = QString("atrim=end=%1,").arg(seconds) + band;
  const std::string pcm = runProgram("ffmpeg", {"-v", "error", "-nostdin", "-i", qPath(file),
                                                "-map", "0:a:0", "-ac", "1", "-af", band, "-f",
                                                "s16le", "-"});
  // Output is mono 16-bit samples, two bytes each; a trailing odd byte is not counted, and memcpy
  // reads each sample without casting the char buffer.
  const std::size_t count = pcm.size() / 2;
  double sum = 0;
  for (std::size_t i = 0; i < count; ++i) {
    std::int16_t sample;
    std::memcpy(&sample, pcm.data() + 2 * i, 2);
    sum += double(sample) * sample;
  }
  // Dividing by 32768 maps full scale to 1: a full-scale sine reads about 0.707. No samples reads
  // 0 instead of dividing by zero.
  return count == 0 ? 0 : std::sqrt(sum / double(count)) / 32768.0;
}

}  // namespace e2e
