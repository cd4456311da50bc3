#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <vector>

#include "host/linux/sphinx_decoder.h"
#include "host/speech/speech_utterances.h"

// Recognising the utterances of a take in recogniser processes side by side.
namespace host {

class CancelFlag;

// Told how much of a take's speech has been heard so far: a share above 0, up to 1.
using HeardShare = std::function<void(double share)>;

struct RecogniserSetup {
  std::filesystem::path program;  // the brevanta-recogniser program
  sphinx::Model model;
  int processes = 1;  // how many recognisers may run at once, at least one
};

// The words of each utterance of `samples`, element i for `utterances[i]`, with frames
// counted from the utterance's start. Each utterance is heard by one recogniser as if it
// were the only one, so the words are the same however many run; the longest go first,
// so that none is left to finish alone. Blocking; any thread.
//
// `onHeard`, when given, is called on this thread each time an utterance has been heard,
// with the share of all the utterances' sound heard so far.
//
// Throws CaptureError when a recogniser cannot be started or fails, and the cancelled
// error as soon as `cancel` is raised. Every recogniser has ended when this returns.
std::vector<std::vector<sphinx::Word>> recogniseSideBySide(
    std::span<const std::int16_t> samples, const std::vector<Utterance>& utterances,
    const RecogniserSetup& setup, const CancelFlag& cancel, const HeardShare& onHeard = {});

}  // namespace host
