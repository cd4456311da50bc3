#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/types.h>

#include "host/linux/sphinx_decoder.h"
#include "host/speech/parallel_recognition.h"
#include "host/speech/speech_service.h"
#include "tests/host/media/media_fixtures.h"

// Generated takes and recognisers for the transcription tests.
namespace host::speech_fixtures {

// A take of black video whose sound is espeak-ng's speech of `ssml` (text, with
// <break time="1s"/> for pauses) after `leadSeconds` of silence, with a second of silence
// after it.
inline std::filesystem::path speechTake(const media_fixtures::ScratchFolder& folder,
                                        const std::string& ssml, double leadSeconds = 0.5) {
  const auto voice = folder / "voice.wav";
  media_fixtures::run("espeak-ng", {"-m", "-w", voice.string(), ssml});
  const auto take = folder / "speech.mp4";
  media_fixtures::ffmpeg(
      {"-f", "lavfi", "-i", "color=c=black:s=160x120:r=15", "-f", "lavfi", "-i",
       "anullsrc=r=22050:cl=mono", "-i", voice.string(), "-filter_complex",
       "[1:a]atrim=duration=" + std::to_string(leadSeconds) +
           "[lead];[lead][2:a]concat=n=2:v=0:a=1,apad=pad_dur=1[a]",
       "-map", "0:v", "-map", "[a]", "-shortest", "-c:v", "libx264", "-preset", "ultrafast",
       "-c:a", "aac", "-ar", "48000", take.string()});
  return take;
}

// A 16 kHz sound file of half a second of silence, then sox's synth `sound` (for example
// {"3", "sine", "880"}), then half a second of silence.
inline std::filesystem::path soundFile(const media_fixtures::ScratchFolder& folder,
                                       const std::string& name, std::vector<std::string> sound) {
  const auto file = folder / (name + ".wav");
  std::vector<std::string> arguments = {"-n", "-r", "16000", "-c", "1", "-b", "16",
                                        file.string(), "synth", "0.5", "sine", "0", ":",
                                        "synth"};
  arguments.insert(arguments.end(), sound.begin(), sound.end());
  arguments.insert(arguments.end(), {":", "synth", "0.5", "sine", "0"});
  media_fixtures::run("sox", arguments);
  return file;
}

// The recogniser's own test recordings, read English (Debian's pocketsphinx-testdata).
inline const std::filesystem::path kReadSpeechFolder = "/usr/share/pocketsphinx/test/data";

// A 16 kHz sound file of recordings from kReadSpeechFolder (".raw" ones are bare 16 kHz
// samples), one after another with half a second of silence before each and after the
// last, as someone reads sentence after sentence.
inline std::filesystem::path readSentences(const media_fixtures::ScratchFolder& folder,
                                           const std::vector<std::string>& recordings) {
  const auto pause = folder / "pause.wav";
  media_fixtures::run("sox", {"-n", "-r", "16000", "-c", "1", "-b", "16", pause.string(), "trim",
                              "0", "0.5"});
  std::vector<std::string> arguments = {pause.string()};
  for (const std::string& recording : recordings) {
    if (recording.ends_with(".raw")) {
      arguments.insert(arguments.end(), {"-t", "raw", "-r", "16000", "-e", "signed", "-b", "16",
                                         "-c", "1"});
    }
    arguments.insert(arguments.end(), {(kReadSpeechFolder / recording).string(), pause.string()});
  }
  const auto file = folder / "read.wav";
  arguments.push_back(file.string());
  media_fixtures::run("sox", arguments);
  return file;
}

// The recogniser built beside the tests with the default model.
inline RecogniserSetup recognisers(int processes) {
  return {recogniserProgram(), sphinx::Model::inFolder(kDefaultSpeechModelFolder), processes};
}

// Sentences with pauses long enough to make one utterance each.
inline std::string sentencesWithPauses(int count) {
  const std::vector<std::string> sentences = {
      "The recorder captures a quick demo before lunch.",
      "Our team shows the whole display after the break.",
      "This window saves one small region in a few seconds.",
      "The editor opens the final cut without any trouble.",
      "Every user records a long meeting every morning.",
  };
  std::string ssml = "<speak>";
  for (int i = 0; i < count; ++i) {
    ssml += sentences[static_cast<std::size_t>(i) % sentences.size()] + "<break time=\"1s\"/>";
  }
  return ssml + "</speak>";
}

// The processes whose parent is `parent` and whose program is the recogniser, still
// running (an ended one that nobody has reaped yet counts as ended).
inline std::vector<pid_t> recognisersOf(pid_t parent) {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // "pid (comm) state ppid ...": the name may hold spaces, so read after its ")".
    const auto close = line.rfind(')');
    const auto open = line.find('(');
    if (close == std::string::npos || open == std::string::npos) continue;
    const std::string command = line.substr(open + 1, close - open - 1);
    char state = 0;
    pid_t parentId = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parentId) != 2) continue;
    if (parentId == parent && state != 'Z' && command.starts_with("brevanta-recog")) {
      found.push_back(std::stoi(name));
    }
  }
  return found;
}

}  // namespace host::speech_fixtures
