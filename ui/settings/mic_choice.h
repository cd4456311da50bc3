#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "core/channels/capture_channel.h"

// What the microphone drop-down offers and which entry it shows.
namespace ui::settings::detail {

struct MicEntry {
  QString label;
  std::optional<std::string> id;  // none: the system default
  bool operator==(const MicEntry&) const = default;
};

// The system default (labelled `systemDefault`), then one entry per input in the host's
// order.
std::vector<MicEntry> micEntries(const std::vector<core::AudioInput>& inputs,
                                 const QString& systemDefault);

// The entry that shows `storedId`: the first listed input with that id, else the system
// default (0), which leaves the stored id as it is.
int shownMicEntry(const std::vector<MicEntry>& entries, const std::optional<std::string>& storedId);

}  // namespace ui::settings::detail
