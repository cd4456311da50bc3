/*
 * Turns the host's audio inputs into drop-down entries and finds which entry matches the stored
 * microphone id.
 */
#include "ui/settings/mic_choice.h"

namespace ui::settings::detail {

std::vector<MicEntry> micEntries(const std::vector<core::AudioInput>& inputs,
                                 const QString& systemDefault) {
  // The default has no id and always sits at index 0.
  std::vector<MicEntry> entries{{systemDefault, std::nullopt}};
  for (const core::AudioInput& input : inputs) {
    entries.push_back({QString::fromStdString(input.label), input.id});
  }
  return entries;
}

int shownMicEntry(const std::vector<MicEntry>& entries, const std::optional<std::string>& storedId) {
  if (!storedId) return 0;
  // Starts at 1 so the default is never matched; with [default, a, b], stored "b" gives 2 and an
  // unlisted id gives 0.
  for (std::size_t i = 1; i < entries.size(); ++i) {
    if (entries[i].id == storedId) return static_cast<int>(i);
  }
  return 0;
}

}  // namespace ui::settings::detail
