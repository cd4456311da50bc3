#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "core/channels/capture_channel.h"
#include "core/channels/player_channel.h"
#include "core/control/control_handlers.h"
#include "core/recorder/recorder_store.h"
#include "services/ai/ai_client.h"

// The methods of the control socket beyond "schema". Refusals fail with base::StateError
// and the texts of core/control_messages.h. Main thread only.
namespace core {

// Turns an API key into a client, or nothing (aiClientOrNull in the program).
using AiClientFactory = std::function<std::optional<services::AiClient>(std::string_view key)>;

// "status", "sources.list", "record.start", "record.stop", "record.pause",
// "record.scrapLast", "takes.list", in this order, over the program's one recorder.
ControlHandlers recorderHandlers(std::shared_ptr<RecorderStore> recorder);

// "export.file", "export.share", "export.preview", "transcribe", "assist", in this order.
// Each request opens its own storyboard store on the take its "take" names, over
// `capture` and the one `player` that every request shares.
ControlHandlers editorHandlers(std::shared_ptr<CaptureChannel> capture,
                               AiClientFactory makeAiClient,
                               std::shared_ptr<PlayerChannel> player);

}  // namespace core
