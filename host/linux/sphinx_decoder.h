#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct ps_decoder_s;

// The pocketsphinx recogniser with a US English model.
namespace host::sphinx {

inline constexpr int kSampleRate = 16000;  // Hz, mono, signed 16-bit samples
inline constexpr int kFrameMs = 10;        // the recogniser's frame
inline constexpr int kFrameSamples = kSampleRate * kFrameMs / 1000;

// The three parts of a model folder as Debian lays it out.
struct Model {
  std::filesystem::path acoustic;  // the folder of the acoustic model
  std::filesystem::path language;  // the n-gram language model
  std::filesystem::path dictionary;

  static Model inFolder(const std::filesystem::path& folder);
  // Whether every part is there.
  bool present() const;
};

// One recognised word, in frames from the start of the utterance; `endFrame` is exclusive.
struct Word {
  std::string text;
  int startFrame = 0;
  int endFrame = 0;
};

// The spoken word that the recogniser's `token` stands for: nothing for sentence marks,
// silence and noise ("<s>", "</s>", "<sil>", "[NOISE]"), and the word without the number
// of its pronunciation variant ("read(2)" is "read").
std::optional<std::string> spokenWord(std::string_view token);

// A loaded recogniser. Move-only; any thread. Decoders of the library share state, so
// calls into it are serialised process-wide: decoders on separate threads take turns.
class Decoder {
 public:
  // Loads `model` (a second or so). Throws CaptureError when it cannot be loaded.
  static Decoder open(const Model& model);

  Decoder(Decoder&&) noexcept;
  Decoder& operator=(Decoder&&) noexcept;
  ~Decoder();

  // The words of one utterance, in order, fillers left out. Each utterance is heard on
  // its own, as a stream of its own, so its words do not depend on what came before.
  // Throws CaptureError when the recogniser fails.
  std::vector<Word> recognise(std::span<const std::int16_t> samples);

 private:
  struct FreeDecoder {
    void operator()(ps_decoder_s* decoder) const noexcept;
  };
  explicit Decoder(std::unique_ptr<ps_decoder_s, FreeDecoder> decoder);

  std::unique_ptr<ps_decoder_s, FreeDecoder> decoder_;
};

// Whether the recogniser's voice activity detection hears speech in each frame of
// `samples`, heard as one stream from the start: element i is frame i (kFrameMs from
// i * kFrameMs). Speech counts from its onset, not from the later frame at which the
// detector is sure of it. Steady sounds (tones, hum, noise) soon count as background,
// speech and other changing sound do not. Throws CaptureError when the detector cannot
// be made.
std::vector<bool> voicedFrames(std::span<const std::int16_t> samples, const Model& model);

}  // namespace host::sphinx
