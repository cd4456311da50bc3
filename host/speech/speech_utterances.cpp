#include "host/speech/speech_utterances.h"

#include <algorithm>
#include <cmath>

namespace host {
namespace {

// The loudness of each frame in dB relative to full scale.
std::vector<double> frameLoudness(std::span<const std::int16_t> samples, std::size_t frame) {
  std::vector<double> loudness;
  loudness.reserve(samples.size() / frame + 1);
  for (std::size_t begin = 0; begin < samples.size(); begin += frame) {
    const std::size_t end = std::min(samples.size(), begin + frame);
    double sum = 0;
    for (std::size_t i = begin; i < end; ++i) sum += double(samples[i]) * samples[i];
    const double meanSquare = sum / double(end - begin) / (32768.0 * 32768.0);
    loudness.push_back(10.0 * std::log10(meanSquare + 1e-12));
  }
  return loudness;
}

// The level below which `share` of the frames lie.
double percentile(std::vector<double> loudness, double share) {
  const auto at = loudness.begin() +
                  static_cast<std::ptrdiff_t>(double(loudness.size() - 1) * share);
  std::nth_element(loudness.begin(), at, loudness.end());
  return *at;
}

// Runs of speech frames [first, last), joined across gaps shorter than a silence.
std::vector<Utterance> speechRuns(const std::vector<bool>& speech, std::size_t minSilence,
                                  std::size_t minSpeech) {
  std::vector<Utterance> runs;
  for (std::size_t i = 0; i < speech.size();) {
    if (!speech[i]) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < speech.size() && speech[end]) ++end;
    if (!runs.empty() && i - runs.back().end < minSilence) {
      runs.back().end = end;
    } else {
      runs.push_back({i, end});
    }
    i = end;
  }
  std::erase_if(runs, [&](const Utterance& run) { return run.end - run.begin < minSpeech; });
  return runs;
}

// Cuts runs longer than `maxFrames` at their quietest frame in the last third of the
// allowed length; each piece after a cut is marked with it.
std::vector<Utterance> capLength(std::vector<Utterance> runs, const std::vector<double>& loudness,
                                 std::size_t maxFrames) {
  std::vector<Utterance> capped;
  for (Utterance run : runs) {
    while (run.end - run.begin > maxFrames) {
      const auto from = loudness.begin() + static_cast<std::ptrdiff_t>(run.begin + maxFrames * 2 / 3);
      const auto to = loudness.begin() + static_cast<std::ptrdiff_t>(run.begin + maxFrames);
      const auto cut = static_cast<std::size_t>(std::min_element(from, to) - loudness.begin());
      capped.push_back({run.begin, cut, run.cut});
      run = {cut, run.end, cut};
    }
    capped.push_back(run);
  }
  return capped;
}

}  // namespace

std::vector<Utterance> findUtterances(std::span<const std::int16_t> samples, int sampleRate,
                                      const UtteranceRules& rules) {
  const auto frame = static_cast<std::size_t>(std::max(1, sampleRate * rules.frameMs / 1000));
  const auto frames = [&](int ms) {
    return static_cast<std::size_t>(std::max(1, ms / rules.frameMs));
  };
  if (samples.empty()) return {};
  const std::vector<double> loudness = frameLoudness(samples, frame);
  // A recording with hardly a pause has no quiet floor to speak of; its loud frames then
  // set the level instead.
  const double quiet = percentile(loudness, 0.1) + rules.aboveFloorDb;
  const double loud = percentile(loudness, 0.9) - rules.belowLoudDb;
  const double threshold = std::max(std::min(quiet, loud), rules.minimumDb);
  std::vector<bool> speech(loudness.size());
  std::transform(loudness.begin(), loudness.end(), speech.begin(),
                 [&](double level) { return level > threshold; });

  std::vector<Utterance> runs =
      capLength(speechRuns(speech, frames(rules.minSilenceMs), frames(rules.minSpeechMs)),
                loudness, frames(rules.maxUtteranceMs));
  // From frames to samples. Speech is padded on both sides but never into the neighbours;
  // pieces of one cut speech reach across their cut into each other.
  const std::size_t padding = frames(rules.paddingMs) * frame;
  const std::size_t overlap = frames(rules.overlapMs) * frame;
  std::vector<Utterance> utterances;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const std::size_t begin = runs[i].begin * frame;
    const std::size_t end = std::min(samples.size(), runs[i].end * frame);
    const bool continued = i + 1 < runs.size() && runs[i + 1].cut.has_value();
    Utterance utterance{0, 0, runs[i].cut ? std::optional(begin) : std::nullopt};
    if (runs[i].cut) {
      utterance.begin = begin - std::min(begin, overlap);
    } else {
      const std::size_t previousEnd = utterances.empty() ? 0 : utterances.back().end;
      utterance.begin = std::max(previousEnd, begin > padding ? begin - padding : 0);
    }
    if (continued) {
      utterance.end = std::min(samples.size(), end + overlap);
    } else {
      const std::size_t nextBegin = i + 1 < runs.size() ? runs[i + 1].begin * frame : samples.size();
      utterance.end = std::min({samples.size(), end + padding, std::max(end, nextBegin)});
    }
    utterances.push_back(utterance);
  }
  return utterances;
}

}  // namespace host
