#include "services/ai/ai_errors.h"

#include <exception>

namespace services {

AiException::AiException(int status, std::string type, std::string message)
    : base::Failure("AiException(" + std::to_string(status) + " " + type + "): " + message),
      status_(status),
      type_(std::move(type)),
      message_(std::move(message)) {}

AiException AiException::fromResponse(const AiHttpResponse& response) {
  std::string type = "api_error";
  std::string message = response.body;
  // Decoding stops at the first member of the wrong type and keeps what it took so far.
  try {
    const base::Json json = base::parseJson(response.body);
    const auto error = json.find("error");
    if (error != json.end() && error->is_object()) {
      const auto errorType = error->find("type");
      if (errorType != error->end() && !errorType->is_null()) {
        type = errorType->get<std::string>();
      }
      const auto errorMessage = error->find("message");
      if (errorMessage != error->end() && !errorMessage->is_null()) {
        message = errorMessage->get<std::string>();
      }
    }
  } catch (const std::exception&) {
    // A body that is not the provider's error shape is reported whole, as it came.
  }
  return AiException(response.status, std::move(type), std::move(message));
}

AiRefusedException::AiRefusedException(std::optional<std::string> category)
    : base::Failure("AiRefusedException(" + category.value_or("unspecified") + ")"),
      category_(std::move(category)) {}

}  // namespace services
