#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include "core/editor/storyboard_store.h"
#include "ui/kit/store_binding.h"

class QWidget;

namespace ui::editor::detail {

class DrawerRib;

// How a running transcription is told: "Transcribing…", with how far it has come once the
// host has said; empty while none runs.
QString transcriptionNote(const core::StoryboardStore& store);

// Shows a running transcription on the right rail's rib, where the eye is while the rail is
// a closed drawer: the rib tells its note and turns its spinner. A transcription that
// ends with new lines while the rail is out of view marks the rib until the rail is shown.
// The rib and the rail must outlive it. Main thread only.
class TranscriptionNotice final : public QObject {
 public:
  TranscriptionNotice(std::shared_ptr<core::StoryboardStore> store, DrawerRib& rib, QWidget& rail,
                      QObject* parent);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void sync();

  const std::shared_ptr<core::StoryboardStore> store_;
  DrawerRib& rib_;
  QWidget& rail_;
  // The transcript's revision when the running transcription started.
  std::optional<std::uint64_t> runningFrom_;
  StoreBinding binding_{*store_, this, [this] { sync(); }};
};

}  // namespace ui::editor::detail
