#pragma once

#include <optional>
#include <string>

#include "base/errors.h"
#include "services/ai/ai_messages.h"

// The failures of the Messages API client that callers show to the user as their text.
namespace services {

// The provider answered with a status other than 200, or a 200 that is not a JSON object.
// Text: "AiException(<status> <type>): <message>".
class AiException : public base::Failure {
 public:
  AiException(int status, std::string type, std::string message);

  // The provider's error type and message when the body carries them as
  // {"error": {"type": …, "message": …}}; otherwise "api_error" and the whole body.
  // Never throws while decoding.
  static AiException fromResponse(const AiHttpResponse& response);

  int status() const { return status_; }
  const std::string& type() const { return type_; }
  const std::string& message() const { return message_; }

 private:
  int status_;
  std::string type_;
  std::string message_;
};

// The model declined to answer. Text: "AiRefusedException(<category or unspecified>)".
class AiRefusedException : public base::Failure {
 public:
  explicit AiRefusedException(std::optional<std::string> category);

  const std::optional<std::string>& category() const { return category_; }

 private:
  std::optional<std::string> category_;
};

}  // namespace services
