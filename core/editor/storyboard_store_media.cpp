// Media facts for the editor: the take's waveform peaks, still frames with their cache, and
// the bin of segments from the other takes in the take's folder.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <functional>
#include <system_error>
#include <utility>

#include "base/errors.h"
#include "base/log.h"
#include "base/numbers.h"
#include "core/editor/storyboard_store.h"
#include "core/model/sidecar_editor.h"
#include "core/project_file_lane.h"

namespace core {

namespace {

namespace fs = std::filesystem;

constexpr const char* kPeaksKey = "peaks";
constexpr const char* kPeakValuesKey = "values";
constexpr std::int64_t kPeakBucketMs = 200;
constexpr std::int64_t kMaxPeakBuckets = 20000;

constexpr std::int64_t kThumbStepMs = 500;
constexpr std::size_t kMaxCachedThumbs = 240;

constexpr std::size_t kMaxBinTakes = 6;
constexpr std::size_t kMaxBinSegmentsPerTake = 4;

// One bucket per started 200 ms of the media, at least one, at most kMaxPeakBuckets.
std::int64_t peakBucketCount(std::int64_t durationMs) {
  const std::int64_t started = -base::floorDiv(-durationMs, kPeakBucketMs);
  return std::clamp<std::int64_t>(started, 1, kMaxPeakBuckets);
}

// The value written with three decimals and read back, so the file holds short numbers.
// A value that is not finite is refused: it could never be written to the file, and every
// later save of the take would fail.
double roundedToThreeDecimals(double value) {
  const std::string text = base::toStringAsFixed(value, 3);
  double parsed = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, parsed);
  if (error != std::errc() || stop != end || !std::isfinite(parsed)) {
    throw base::FormatException("Invalid peak value " + text);
  }
  return parsed;
}

struct SiblingTake {
  std::string sidecarPath;
  fs::file_time_type modified;
};

// The project files of other takes in `folder`, newest first, at most kMaxBinTakes. A folder
// that is missing or cannot be listed has none.
std::vector<std::string> newestSiblingTakes(const std::string& folder,
                                            const std::string& ownSidecarPath) {
  std::vector<SiblingTake> takes;
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    std::string path = folder + "/" + entry->path().filename().string();
    if (!path.ends_with(kSidecarSuffix) || path == ownSidecarPath) continue;
    std::error_code statError;
    if (!entry->is_regular_file(statError)) continue;
    fs::file_time_type modified = entry->last_write_time(statError);
    // A file that vanished meanwhile sorts last; reading it will skip it.
    if (statError) modified = fs::file_time_type::min();
    takes.push_back(SiblingTake{std::move(path), modified});
  }
  std::stable_sort(takes.begin(), takes.end(), [](const SiblingTake& a, const SiblingTake& b) {
    return a.modified > b.modified;
  });
  if (takes.size() > kMaxBinTakes) takes.resize(kMaxBinTakes);
  std::vector<std::string> paths;
  for (SiblingTake& take : takes) paths.push_back(std::move(take.sidecarPath));
  return paths;
}

// The first kept segments of the take at `sidecarPath` as bin offers. Throws when the take
// cannot be read or its cut cannot be listed.
std::vector<BinSegment> offersOf(const std::string& folder, const std::string& sidecarPath) {
  Sidecar take = SidecarEditor::read(sidecarPath);
  const std::vector<Segment*> kept = Storyboard(take).kept();
  const std::string label = take.aiTitle.value_or(take.file);
  std::vector<BinSegment> offers;
  for (std::size_t i = 0; i < kept.size() && i < kMaxBinSegmentsPerTake; ++i) {
    offers.push_back(BinSegment{.mediaPath = folder + "/" + take.file,
                                .sourceDurationMs = take.durationMs,
                                .title = kept[i]->title.value_or(label),
                                .label = label,
                                .inMs = kept[i]->sourceInMs,
                                .outMs = kept[i]->sourceOutMs});
  }
  return offers;
}

// The bin's offers from the newest other takes beside the take at `ownSidecar`.
std::vector<BinSegment> binOffersBeside(const std::string& ownSidecar) {
  const std::string folder = SidecarEditor::folderOf(ownSidecar);
  std::vector<BinSegment> offers;
  for (const std::string& path : newestSiblingTakes(folder, ownSidecar)) {
    try {
      std::vector<BinSegment> ofTake = offersOf(folder, path);
      offers.insert(offers.end(), ofTake.begin(), ofTake.end());
    } catch (const std::exception& failure) {
      // Another take that is being written, damaged or of another version has nothing
      // to offer; the rest of the bin still fills.
      base::debugLog("bin: skipped " + path + ": " + failure.what());
    }
  }
  return offers;
}

}  // namespace

std::vector<double> StoryboardStore::peaks() const {
  const base::Json& extra = sidecar().extra;
  const auto stored = extra.find(kPeaksKey);
  if (stored == extra.end() || !stored->is_object()) return {};
  const auto values = stored->find(kPeakValuesKey);
  if (values == stored->end() || !values->is_array()) return {};
  std::vector<double> result;
  result.reserve(values->size());
  for (const base::Json& value : *values) {
    // A waveform with holes would be drawn wrongly; a new one is asked for instead.
    if (!value.is_number()) return {};
    result.push_back(value.get<double>());
  }
  return result;
}

QCoro::Task<void> StoryboardStore::ensurePeaks() {
  auto self = shared_from_this();
  if (peaksRequested_ || !peaks().empty()) co_return;
  peaksRequested_ = true;
  try {
    const std::int64_t buckets = peakBucketCount(sidecar().durationMs);
    const std::vector<double> values = co_await capture_->audioPeaks(mediaPath(), buckets);
    storePeaks(values);
    notifyListeners();
  } catch (...) {
    // The waveform is an aid, not content: the editor works without it, so the user is
    // not bothered and the host is not asked again. A save that failed still shows in the
    // editor's save note.
    base::debugLog("peaks: " + base::describeCurrentFailure());
    notifyListeners();
  }
}

void StoryboardStore::storePeaks(const std::vector<double>& values) {
  base::Json rounded = base::Json::array();
  for (double value : values) rounded.push_back(roundedToThreeDecimals(value));
  sidecar_->extra[kPeaksKey] = {{"bucketMs", kPeakBucketMs}, {kPeakValuesKey, std::move(rounded)}};
  save();
}

QCoro::Task<std::optional<engine::ByteBuffer>> StoryboardStore::thumb(std::int64_t sourceMs,
                                                                      std::string mediaPath) {
  auto self = shared_from_this();
  const ThumbKey key{std::move(mediaPath), base::floorDiv(sourceMs, kThumbStepMs) * kThumbStepMs};
  // A failed frame is cached too, as nothing: asking again for the same frame would only
  // fail again and repeat the message.
  if (const auto cached = thumbs_.find(key); cached != thumbs_.end()) {
    // A copy: QCoro's promise moves from any non-const lvalue given to co_return, which
    // would empty the cache entry.
    std::optional<engine::ByteBuffer> copy = cached->second;
    co_return copy;
  }
  std::optional<engine::ByteBuffer> image;
  try {
    image = co_await capture_->thumbnail(key.first, key.second);
  } catch (...) {
    error_ = UserMessage::fromCurrentFailure();
    notifyListeners();
  }
  cacheThumb(key, image);
  co_return image;
}

void StoryboardStore::cacheThumb(const ThumbKey& key, std::optional<engine::ByteBuffer> image) {
  // Two requests for one frame may both have gone to the host; the later answer replaces
  // the earlier in its place.
  const auto [entry, inserted] = thumbs_.insert_or_assign(key, std::move(image));
  if (!inserted) return;
  thumbInsertionOrder_.push_back(key);
  while (thumbs_.size() > kMaxCachedThumbs) {
    thumbs_.erase(thumbInsertionOrder_.front());
    thumbInsertionOrder_.pop_front();
  }
}

QCoro::Task<std::optional<engine::ByteBuffer>> StoryboardStore::segmentThumb(Segment segment) {
  auto self = shared_from_this();
  std::string media = mediaPathFor(segment);
  co_return co_await thumb(segment.sourceInMs, std::move(media));
}

QCoro::Task<std::optional<engine::ByteBuffer>> StoryboardStore::frameAtPlayhead() {
  auto self = shared_from_this();
  const std::optional<SourcePosition> position = locate(playheadMs_);
  if (!position) co_return std::nullopt;
  std::string media = mediaPathFor(position->segment);
  co_return co_await thumb(position->sourceMs, std::move(media));
}

QCoro::Task<std::optional<engine::ByteBuffer>> StoryboardStore::binThumb(BinSegment item) {
  auto self = shared_from_this();
  try {
    co_return co_await capture_->thumbnail(item.mediaPath, item.inMs);
  } catch (...) {
    // The bin shows a plain tile instead; the other take is not this editor's concern.
    base::debugLog("bin thumbnail: " + base::describeCurrentFailure());
  }
  co_return std::nullopt;
}

QCoro::Task<void> StoryboardStore::scanBin() {
  auto self = shared_from_this();
  std::function<std::vector<BinSegment>()> job = [ownSidecar = sidecarPath_] {
    return binOffersBeside(ownSidecar);
  };
  bin_ = co_await projectFileLane().onBackground(std::move(job));
  notifyListeners();
}

}  // namespace core
