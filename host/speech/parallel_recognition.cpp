/*
 * Runs recogniser child processes side by side over a take's utterances. Each process is handed
 * the next utterance in longest-first order. poll waits on every busy socket plus the cancel
 * descriptor. Each answer is stored by utterance index and added to the heard share, and is
 * followed by either the next utterance or that process's finish. System errors become the
 * recognition-failed error.
 */
#include "host/speech/parallel_recognition.h"

#include <algorithm>
#include <cerrno>
#include <numeric>
#include <optional>
#include <string>
#include <system_error>

#include <poll.h>

#include "host/contract/capture_error.h"
#include "host/contract/capture_messages.h"
#include "host/linux/cancel_flag.h"
#include "host/linux/child_process.h"
#include "host/speech/recogniser_protocol.h"

namespace host {
namespace {

struct Recogniser {
  ChildProcess process;
  std::optional<std::size_t> hearing;  // the utterance it is busy with
};

// Utterance indexes, longest first.
std::vector<std::size_t> longestFirst(const std::vector<Utterance>& utterances) {
  std::vector<std::size_t> order(utterances.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // stable_sort keeps equal lengths in index order, so ties are handed out by index.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return utterances[a].end - utterances[a].begin > utterances[b].end - utterances[b].begin;
  });
  return order;
}

// Waits until a recogniser has answered or `cancel` is raised; the readiness of each
// busy recogniser, in order.
std::vector<bool> awaitAnswers(const std::vector<Recogniser>& recognisers,
                               const CancelFlag& cancel) {
  // The cancel descriptor takes slot 0, so recogniser i sits at slot i + 1.
  std::vector<pollfd> watched{{cancel.descriptor(), POLLIN, 0}};
  for (const Recogniser& recogniser : recognisers) {
    // poll ignores a negative descriptor, so an idle recogniser keeps its slot and the indexes
    // stay aligned.
    watched.push_back({recogniser.hearing ? recogniser.process.socket() : -1, POLLIN, 0});
  }
  // There is no timeout, and an interruption by a signal just restarts the wait.
  while (::poll(watched.data(), watched.size(), -1) < 0) {
    if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "poll");
  }
  // Cancellation wins even when answers arrived in the same wait.
  if (watched.front().revents != 0) {
    throw CaptureError(std::string(messages::kTranscriptionCancelled));
  }
  std::vector<bool> ready;
  // Any revents counts, so a hang-up or an error is also reported ready and is met by the read
  // that follows.
  for (std::size_t i = 1; i < watched.size(); ++i) ready.push_back(watched[i].revents != 0);
  return ready;
}

}  // namespace

std::vector<std::vector<sphinx::Word>> recogniseSideBySide(
    std::span<const std::int16_t> samples, const std::vector<Utterance>& utterances,
    const RecogniserSetup& setup, const CancelFlag& cancel, const HeardShare& onHeard) {
  // Checked before any process is spawned.
  if (cancel.raised()) throw CaptureError(std::string(messages::kTranscriptionCancelled));
  std::vector<std::vector<sphinx::Word>> words(utterances.size());
  const std::vector<std::size_t> order = longestFirst(utterances);
  auto next = order.begin();
  const auto length = [&](std::size_t index) {
    return utterances[index].end - utterances[index].begin;
  };
  // How far the work has come is told by sound heard, not by utterances: they differ
  // widely in length, and the longest go first.
  std::size_t allSamples = 0;
  // Total sound is the divisor of the share: utterances of 3,000 and 1,000 samples give 0.75 once
  // the longer is heard.
  for (std::size_t index = 0; index < utterances.size(); ++index) allSamples += length(index);
  std::size_t heardSamples = 0;
  // Advances the shared cursor, so each utterance is sent exactly once.
  const auto hearNext = [&](Recogniser& recogniser) {
    recogniser.hearing = *next++;
    const Utterance& utterance = utterances[*recogniser.hearing];
    recogniser::sendUtterance(recogniser.process.socket(),
                              samples.subspan(utterance.begin, utterance.end - utterance.begin));
  };
  try {
    // At least one process and never more than the utterances. With no utterances the count is 0,
    // nothing runs, and the result is empty.
    const auto count = std::min<std::size_t>(std::max(1, setup.processes), utterances.size());
    std::vector<Recogniser> recognisers;
    const std::vector<std::string> arguments = {setup.model.acoustic.string(),
                                                setup.model.language.string(),
                                                setup.model.dictionary.string()};
    for (std::size_t i = 0; i < count; ++i) {
      recognisers.push_back({ChildProcess::spawn(setup.program, arguments), std::nullopt});
    }
    // count never exceeds the utterances, so each first hearNext has one to take.
    for (Recogniser& recogniser : recognisers) hearNext(recogniser);

    // Counts the recognisers not yet finished. It falls only when one answers and no utterance is
    // left for it.
    std::size_t busy = recognisers.size();
    while (busy > 0) {
      const std::vector<bool> ready = awaitAnswers(recognisers, cancel);
      for (std::size_t i = 0; i < recognisers.size(); ++i) {
        Recogniser& recogniser = recognisers[i];
        if (!ready[i]) continue;
        // Stored by utterance index, so the result keeps utterance order whatever order the
        // answers come in.
        words[*recogniser.hearing] = recogniser::receiveWords(recogniser.process.socket());
        heardSamples += length(*recogniser.hearing);
        if (onHeard) onHeard(double(heardSamples) / double(allSamples));
        recogniser.hearing.reset();
        if (next != order.end()) {
          hearNext(recogniser);
        } else {
          --busy;
          // A recogniser that ends badly fails the whole recognition.
          if (!recogniser.process.finish()) {
            throw CaptureError(std::string(messages::kSpeechRecognitionFailed));
          }
        }
      }
    }
  } catch (const std::system_error&) {
    // The recognisers still running are killed as their objects go.
    throw CaptureError(std::string(messages::kSpeechRecognitionFailed));
  }
  return words;
}

}  // namespace host
