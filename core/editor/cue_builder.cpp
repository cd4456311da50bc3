#include "core/editor/cue_builder.h"

#include <optional>

#include "base/strings.h"

namespace core {

namespace {

bool endsSentence(const std::string& word) {
  const char last = word.back();
  return last == '.' || last == '?' || last == '!';
}

class CueGrouper {
 public:
  void add(const WordTiming& word) {
    const std::string text = base::trim(word.text);
    if (text.empty()) return;
    const std::size_t length = base::utf16Length(text);
    // The separating space counts even before a cue's first word.
    if (start_ && (word.startMs - lastEndMs_ > kCueMaxGapMs ||
                   bufferLength_ + 1 + length > kCueMaxLength)) {
      close();
    }
    if (!start_) start_ = word.startMs;
    if (!buffer_.empty()) {
      buffer_ += ' ';
      ++bufferLength_;
    }
    buffer_ += text;
    bufferLength_ += length;
    lastEndMs_ = word.endMs;
    if (endsSentence(text)) close();
  }

  // Closes the open cue; the last word's end stays for the next gap test.
  void close() {
    if (!buffer_.empty() && start_) cues_.push_back(GroupedCue{*start_, lastEndMs_, buffer_});
    buffer_.clear();
    bufferLength_ = 0;
    start_.reset();
  }

  std::vector<GroupedCue> finish() {
    close();
    return std::move(cues_);
  }

 private:
  std::vector<GroupedCue> cues_;
  std::string buffer_;
  std::size_t bufferLength_ = 0;  // UTF-16 code units
  std::optional<std::int64_t> start_;
  std::int64_t lastEndMs_ = 0;
};

}  // namespace

std::vector<GroupedCue> groupWordsIntoCues(const std::vector<WordTiming>& words) {
  CueGrouper grouper;
  for (const WordTiming& word : words) grouper.add(word);
  return grouper.finish();
}

}  // namespace core
