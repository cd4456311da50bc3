/*
 * Implements the storyboard's edits and queries over the borrowed sidecar. keptSpans turns `order`
 * into output spans: it indexes each id's first segment, then adds up durations along `order`, and
 * kept, renderedDurationMs and renderPlan each derive from one such walk. Edits find their segment
 * through indexOf and then change `segments` and `order` together. deleteSegment marks the segment
 * and drops its id from `order`, split inserts a tail after the head in both, and reorder moves an
 * id within `order` only.
 */
#include "core/model/storyboard.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "base/errors.h"

namespace core {

namespace {

// The one failure text shared by keptSpans and indexOf.
base::ArgumentError unknownSegment(std::string_view id) {
  return base::ArgumentError("unknown segment " + std::string(id));
}

// A linear scan by id, run once for each candidate tail name that split tries.
bool hasSegment(const std::vector<Segment>& segments, std::string_view id) {
  return std::any_of(segments.begin(), segments.end(),
                     [&](const Segment& segment) { return segment.id == id; });
}

// The tail plays from the head's media, so it takes the keys that name that media; the
// head's other extras and its title stay with the head.
base::Json mediaKeysOf(const Segment& head) {
  // A key the head lacks is left out rather than set to null, so the tail's extra holds only what
  // the head had.
  base::Json extra = base::Json::object();
  for (const char* key : {kSourceFileKey, kSourceDurationKey}) {
    auto found = head.extra.find(key);
    if (found != head.extra.end()) extra[key] = *found;
  }
  return extra;
}

}  // namespace

std::vector<Storyboard::KeptSpan> Storyboard::keptSpans() const {
  // A fault recorded when the file's order was read surfaces here, so every query that walks the
  // cut fails with it, while deleteSegment, split and reorder do not consult it.
  if (sidecar_->orderFault) throw base::TypeError(*sidecar_->orderFault);
  const std::vector<Segment>& segments = sidecar_->segments;
  // One index per call keeps the walk linear; the views stay valid because nothing
  // changes the segments while it lives.
  std::unordered_map<std::string_view, std::size_t> firstById;
  firstById.reserve(segments.size());
  // try_emplace keeps the first index for a duplicate id, which matches indexOf's first match.
  for (std::size_t i = 0; i < segments.size(); ++i) firstById.try_emplace(segments[i].id, i);

  std::vector<KeptSpan> spans;
  spans.reserve(sidecar_->order.size());
  std::int64_t startMs = 0;
  for (const std::string& id : sidecar_->order) {
    auto found = firstById.find(id);
    if (found == firstById.end()) throw unknownSegment(id);
    // Order [a, c] with durations 4000 and 2500 gives a at [0, 4000) and c at [4000, 6500). An id
    // named twice in order gets two spans over the same segment.
    const std::int64_t endMs = startMs + segments[found->second].durationMs();
    spans.push_back(KeptSpan{found->second, startMs, endMs});
    startMs = endMs;
  }
  return spans;
}

std::size_t Storyboard::indexOf(const std::string& id) const {
  const std::vector<Segment>& segments = sidecar_->segments;
  auto found = std::find_if(segments.begin(), segments.end(),
                            [&](const Segment& segment) { return segment.id == id; });
  if (found == segments.end()) throw unknownSegment(id);
  return static_cast<std::size_t>(found - segments.begin());
}

std::vector<Segment*> Storyboard::kept() const {
  std::vector<Segment*> segments;
  // Any insertion into segments, such as a split, may reallocate and leave these pointers
  // dangling.
  for (const KeptSpan& span : keptSpans()) segments.push_back(&sidecar_->segments[span.index]);
  return segments;
}

std::int64_t Storyboard::renderedDurationMs() const {
  const std::vector<KeptSpan> spans = keptSpans();
  return spans.empty() ? 0 : spans.back().endMs;
}

std::vector<RenderSpan> Storyboard::renderPlan() const {
  std::vector<RenderSpan> plan;
  for (const KeptSpan& span : keptSpans()) {
    const Segment& segment = sidecar_->segments[span.index];
    // Source positions only; the output layout follows from the plan's order.
    plan.push_back(RenderSpan{segment.sourceInMs, segment.sourceOutMs});
  }
  return plan;
}

void Storyboard::deleteSegment(const std::string& id) {
  Segment& segment = sidecar_->segments[indexOf(id)];
  // The segment stays in segments, so indexOf still finds it and split's naming still sees its id;
  // only order decides the cut.
  segment.state = kStateDeleted;
  std::vector<std::string>& order = sidecar_->order;
  auto inOrder = std::find(order.begin(), order.end(), id);
  // Only the first occurrence is removed, and the state is set even when the id was not in order.
  if (inOrder != order.end()) order.erase(inOrder);
}

SplitIds Storyboard::split(const std::string& id, std::int64_t atMs) {
  std::vector<Segment>& segments = sidecar_->segments;
  const std::size_t headIndex = indexOf(id);
  Segment& head = segments[headIndex];
  // Strict on both ends so that neither piece is empty: for a span [1000, 5000), only 1001 through
  // 4999 pass.
  if (!(head.sourceInMs < atMs && atMs < head.sourceOutMs)) {
    throw base::ArgumentError("split point " + std::to_string(atMs) + " outside (" +
                              std::to_string(head.sourceInMs) + ", " +
                              std::to_string(head.sourceOutMs) + ")");
  }
  // `id` may name the head's own id string, which the insertion below moves.
  std::string headId = head.id;
  // Splitting "s3" while "s3b" exists yields "s3bb".
  std::string tailId = headId + "b";
  while (hasSegment(segments, tailId)) tailId += "b";

  Segment tail{.id = tailId,
               .sourceInMs = atMs,
               .sourceOutMs = head.sourceOutMs,
               .state = head.state,
               .extra = mediaKeysOf(head)};
  // Every use of `head` comes before the insertion, because inserting may reallocate segments and
  // invalidate that reference.
  head.sourceOutMs = atMs;
  segments.insert(segments.begin() + static_cast<std::ptrdiff_t>(headIndex) + 1,
                  std::move(tail));

  std::vector<std::string>& order = sidecar_->order;
  auto headInOrder = std::find(order.begin(), order.end(), headId);
  // The tail follows only the head's first occurrence; a head that is not in the cut leaves its
  // tail out too.
  if (headInOrder != order.end()) order.insert(headInOrder + 1, tailId);
  return SplitIds{std::move(headId), std::move(tailId)};
}

void Storyboard::reorder(const std::string& id, std::int64_t toIndex) {
  std::vector<std::string>& order = sidecar_->order;
  auto current = std::find(order.begin(), order.end(), id);
  if (current == order.end()) throw base::ArgumentError(id + " not in order (deleted?)");
  // toIndex counts positions in the order without the moved id. With [a, b, c], reorder(a, 2)
  // erases a to get [b, c] and then inserts at 2, giving [b, c, a].
  std::string moved = std::move(*current);
  order.erase(current);
  // The bound is the size after the erase, so toIndex -5 gives the front and 99 gives the back.
  const auto at = std::clamp<std::int64_t>(toIndex, 0, static_cast<std::int64_t>(order.size()));
  order.insert(order.begin() + static_cast<std::ptrdiff_t>(at), std::move(moved));
}

}  // namespace core
