// The texts of channel failures, as the application side's runtime renders them.
#include "engine/method_channel.h"

#include "base/strings.h"

namespace engine {

namespace {

std::string describePlatformException(const std::string& code,
                                      const std::optional<std::string>& message,
                                      const Value& details) {
  // The last part is the sender's stack trace, which this side never carries. A NUL in the
  // sender's texts is shown, not taken for the end of the text.
  return base::withVisibleNuls("PlatformException(" + code + ", " + message.value_or("null") +
                               ", " + toRuntimeString(details) + ", null)");
}

}  // namespace

PlatformException::PlatformException(std::string code, std::optional<std::string> message,
                                     Value details)
    : std::runtime_error(describePlatformException(code, message, details)),
      code_(std::move(code)),
      message_(std::move(message)),
      details_(std::move(details)) {}

MissingPluginException::MissingPluginException(const std::string& method,
                                               const std::string& channel)
    : std::runtime_error("MissingPluginException(No implementation found for method " + method +
                         " on channel " + channel + ")") {}

}  // namespace engine
