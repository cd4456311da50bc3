/*
 * Checks that recogniser child processes never outlive what started them. A cancelled
 * transcription reaps all of them, a recogniser whose host is killed ends on its own, and a
 * missing or failing program gives one error with none left running. Processes are found by
 * scanning /proc for children of a given pid. Each wait polls with a time limit, so a hung child
 * fails the test instead of stalling it.
 */
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "host/contract/capture_error.h"
#include "host/linux/cancel_flag.h"
#include "host/linux/child_process.h"
#include "host/speech/recogniser_protocol.h"
#include "host/speech/speech_transcription.h"
#include "support/run_task.h"
#include "tests/host/speech/speech_fixtures.h"

namespace host {
namespace {

using media_fixtures::ScratchFolder;
using speech_fixtures::recognisers;
using speech_fixtures::recognisersOf;

// Reads pid, command and state from /proc/<pid>/stat. An unreadable file and a zombie both count
// as not running.
bool running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pidText, command;
  char state = 'Z';
  return static_cast<bool>(stat >> pidText >> command >> state) && state != 'Z';
}

TEST(Recognisers, ACancelledTranscriptionEndsThemAll) {
  ScratchFolder folder;
  const auto take = speech_fixtures::speechTake(folder, speech_fixtures::sentencesWithPauses(20));
  CancelFlag cancel;
  std::exception_ptr failure;
  std::thread transcription([&] {
    try {
      transcribeFile(take, recognisers(3), cancel);
    } catch (...) {
      failure = std::current_exception();
    }
  });
  // Cancelling only once three recognisers exist makes the cancel arrive while they are working.
  // The thread is joined before any assert, so an early return never leaves it running.
  const bool started = testing_support::processEventsUntil(
      [] { return recognisersOf(::getpid()).size() == 3; }, std::chrono::seconds(60));
  cancel.raise();
  transcription.join();
  ASSERT_TRUE(started);
  ASSERT_TRUE(failure);
  try {
    std::rethrow_exception(failure);
  } catch (const CaptureError& error) {
    EXPECT_STREQ(error.what(), "The transcription was cancelled.");
  }
  EXPECT_EQ(recognisersOf(::getpid()), std::vector<pid_t>{})
      << "every one is reaped on the way out";
}

TEST(Recognisers, EndWithTheProgramThatStartedThem) {
  // The recogniser runs under `timeout`, which stands for the host; our copy of the
  // socket stays open, so only the recogniser's own watch on its parent can end it.
  const sphinx::Model model = sphinx::Model::inFolder(kDefaultSpeechModelFolder);
  ChildProcess host = ChildProcess::spawn(
      "/usr/bin/timeout", {"600", recogniserProgram().string(), model.acoustic.string(),
                           model.language.string(), model.dictionary.string()});
  const int keptOpen = ::dup(host.socket());
  // Busy hearing a minute of sound when its host goes.
  recogniser::sendUtterance(keptOpen, std::vector<std::int16_t>(60 * sphinx::kSampleRate, 100));
  std::vector<pid_t> started;
  ASSERT_TRUE(testing_support::processEventsUntil(
      [&] { return !(started = recognisersOf(host.pid())).empty(); }, std::chrono::seconds(30)));
  ASSERT_EQ(started.size(), 1u);
  ::kill(host.pid(), SIGKILL);
  EXPECT_TRUE(testing_support::processEventsUntil([&] { return !running(started.front()); },
                                                  std::chrono::seconds(30)));
  ::close(keptOpen);
}

TEST(Recognisers, AMissingProgramOrABrokenOneFails) {
  ScratchFolder folder;
  const auto take = speech_fixtures::speechTake(folder, "hello world");
  RecogniserSetup missing = recognisers(2);
  missing.program = folder / "no-recogniser";
  RecogniserSetup broken = recognisers(2);
  broken.program = "/bin/false";
  // The missing program cannot start at all, while /bin/false starts and exits at once. Both must
  // produce the same message.
  for (const RecogniserSetup& setup : {missing, broken}) {
    try {
      transcribeFile(take, setup, CancelFlag());
      ADD_FAILURE() << setup.program << " gave words";
    } catch (const CaptureError& error) {
      EXPECT_STREQ(error.what(), "The speech recogniser failed.") << setup.program;
    }
  }
  // A failure must reap its children too, not only a cancel.
  EXPECT_EQ(recognisersOf(::getpid()), std::vector<pid_t>{});
}

}  // namespace
}  // namespace host
