#pragma once

// A take for benchmarks of the editor: its project file in a private folder, removed at exit,
// and channels to a host that never answers (edits and views never wait for it).
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include <qcoro/qcorotask.h>

#include "core/channels/capture_channel.h"
#include "core/channels/player_channel.h"
#include "core/editor/storyboard_store.h"
#include "core/model/sidecar_editor.h"
#include "engine/binary_messenger.h"

namespace bench {

class TakeWorkspace {
 public:
  // `name` names the folder ("brevanta-<name>-…") of the take.
  TakeWorkspace(const std::string& name, core::Sidecar take) : take_(std::move(take)) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / ("brevanta-" + name + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    folder_ = pattern;
    core::SidecarEditor::write(sidecarPath(), take_);
    auto [host, app] = engine::BinaryMessenger::createPair();
    host_ = std::move(host);
    app_ = std::move(app);
    capture_ = std::make_shared<core::MethodChannelCapture>(*app_);
  }
  ~TakeWorkspace() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  TakeWorkspace(const TakeWorkspace&) = delete;
  TakeWorkspace& operator=(const TakeWorkspace&) = delete;

  std::string sidecarPath() const { return (folder_ / "Long take.quorvane.json").string(); }
  const core::Sidecar& take() const { return take_; }

  // A store loaded from the take as it was made, whatever earlier stores saved.
  std::shared_ptr<core::StoryboardStore> openStore() {
    core::SidecarEditor::write(sidecarPath(), take_);
    auto store = core::StoryboardStore::create(capture_, sidecarPath(),
                                               std::make_shared<core::MethodChannelPlayer>(*app_));
    QCoro::waitFor(store->load());
    return store;
  }

 private:
  std::filesystem::path folder_;
  core::Sidecar take_;
  std::unique_ptr<engine::BinaryMessenger> host_;
  std::unique_ptr<engine::BinaryMessenger> app_;
  std::shared_ptr<core::MethodChannelCapture> capture_;
};

}  // namespace bench
