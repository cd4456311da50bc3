/*
 * Takes and restores whole-sidecar snapshots for undo and redo. A snapshot shares its transcript
 * cues, and each carried extra value, with the snapshot taken or restored last whenever that part
 * is exactly the same. take copies every other field into a skeleton, picks shared or fresh parts,
 * and becomes the new base for sharing. SidecarSnapshots::restore rebuilds the sidecar and also
 * makes the restored snapshot that base.
 */
#include "core/editor/sidecar_snapshot.h"

#include <bit>
#include <cstdint>

namespace core {

namespace {

// Equality that keeps every difference the file would show: nlohmann's == takes 1 and 1.0,
// or 0.0 and -0.0, for equal, but they are written differently.
bool identical(const base::Json& a, const base::Json& b) {
  // Differing types end the comparison, so an integer 1 and a float 1.0 count as different even
  // though == calls them equal.
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case base::Json::value_t::object: {
      if (a.size() != b.size()) return false;
      // Entries are paired in iteration order, so the same keys in a different order count as a
      // difference.
      auto left = a.items().begin();
      auto right = b.items().begin();
      for (; left != a.items().end(); ++left, ++right) {
        if (left.key() != right.key() || !identical(left.value(), right.value())) return false;
      }
      return true;
    }
    case base::Json::value_t::array: {
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i) {
        if (!identical(a[i], b[i])) return false;
      }
      return true;
    }
    case base::Json::value_t::number_float:
      // Comparing the raw bits tells 0.0 from -0.0, which == treats as equal.
      return std::bit_cast<std::uint64_t>(a.get<double>()) ==
             std::bit_cast<std::uint64_t>(b.get<double>());
    default:
      return a == b;
  }
}

}  // namespace

Sidecar SidecarSnapshot::restore() const {
  Sidecar sidecar = skeleton_;
  sidecar.cues = *cues_;
  for (const auto& [key, value] : extra_) sidecar.extra[key] = *value;
  return sidecar;
}

std::shared_ptr<const SidecarSnapshot> SidecarSnapshots::take(const Sidecar& sidecar) {
  auto snapshot = std::make_shared<SidecarSnapshot>();
  // Every field of Sidecar except the two shared below.
  snapshot->skeleton_.generator = sidecar.generator;
  snapshot->skeleton_.file = sidecar.file;
  snapshot->skeleton_.durationMs = sidecar.durationMs;
  snapshot->skeleton_.segments = sidecar.segments;
  snapshot->skeleton_.order = sidecar.order;
  snapshot->skeleton_.aiTitle = sidecar.aiTitle;
  snapshot->skeleton_.chapters = sidecar.chapters;
  snapshot->skeleton_.orderFault = sidecar.orderFault;

  // The cue vector is reused only when the whole vector compares equal to the base's; otherwise
  // the snapshot owns a fresh copy.
  if (last_ && *last_->cues_ == sidecar.cues) {
    snapshot->cues_ = last_->cues_;
  } else {
    snapshot->cues_ = std::make_shared<const std::vector<TranscriptCue>>(sidecar.cues);
  }

  for (const auto& [key, value] : sidecar.extra.items()) {
    std::shared_ptr<const base::Json> shared;
    if (last_) {
      // Each carried key is matched against the base's entries by key and identical value, and the
      // first match is reused. A key missing from the base, or whose value changed, gets its own
      // copy.
      for (const auto& [lastKey, lastValue] : last_->extra_) {
        if (lastKey == key && identical(*lastValue, value)) {
          shared = lastValue;
          break;
        }
      }
    }
    if (!shared) shared = std::make_shared<const base::Json>(value);
    snapshot->extra_.emplace_back(key, std::move(shared));
  }
  // The next take shares parts with this snapshot.
  last_ = snapshot;
  return snapshot;
}

Sidecar SidecarSnapshots::restore(std::shared_ptr<const SidecarSnapshot> snapshot) {
  Sidecar sidecar = snapshot->restore();
  last_ = std::move(snapshot);
  return sidecar;
}

}  // namespace core
