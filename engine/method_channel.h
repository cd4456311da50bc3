#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <qcoro/qcorotask.h>

#include "engine/binary_messenger.h"
#include "engine/codec.h"
#include "engine/value.h"

namespace engine {

// An error reply of the other side. what() is
// "PlatformException(code, message, details, null)" with null for absent parts.
class PlatformException : public std::runtime_error {
 public:
  PlatformException(std::string code, std::optional<std::string> message, Value details = {});
  const std::string& code() const { return code_; }
  const std::optional<std::string>& message() const { return message_; }
  const Value& details() const { return details_; }

 private:
  std::string code_;
  std::optional<std::string> message_;
  Value details_;
};

// The other side has no handler for the channel, or answered "not implemented".
// what() is "MissingPluginException(No implementation found for method M on channel C)".
class MissingPluginException : public std::runtime_error {
 public:
  MissingPluginException(const std::string& method, const std::string& channel);
};

// The one answer to a call. Move-only; answering twice is a programming error (asserts in
// debug builds, ignored otherwise). Destroyed without an answer, it answers the error
// "no_reply", so no caller waits forever.
class MethodResult {
 public:
  explicit MethodResult(BinaryMessenger::Reply reply,
                        const StandardMethodCodec& codec = StandardMethodCodec::instance());
  MethodResult(MethodResult&&) noexcept;
  MethodResult& operator=(MethodResult&&) noexcept;
  MethodResult(const MethodResult&) = delete;
  MethodResult& operator=(const MethodResult&) = delete;
  ~MethodResult();

  void success(const Value& result = {});
  void error(const std::string& code, const std::optional<std::string>& message = std::nullopt,
             const Value& details = {});
  void notImplemented();
  bool answered() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

class MethodChannel {
 public:
  // Answers with a MethodResult, now or later (the host's style).
  using Handler = std::function<void(const MethodCall& call, MethodResult result)>;
  // Answers by completing (the application's style): the returned value is the success;
  // a PlatformException becomes its error reply, a MissingPluginException "not
  // implemented", any other failure the error "error" with describeFailure's text.
  using AsyncHandler = std::function<QCoro::Task<Value>(MethodCall call)>;

  MethodChannel(BinaryMessenger& messenger, std::string name,
                const StandardMethodCodec& codec = StandardMethodCodec::instance());

  const std::string& name() const { return name_; }

  // Sends the call and completes with the other side's success value; throws
  // PlatformException for an error reply and MissingPluginException for an empty one.
  QCoro::Task<Value> invokeMethod(std::string method, Value arguments = {}) const;

  // Installs this end's handler for the channel (replacing any earlier one).
  [[nodiscard]] Registration setMethodCallHandler(Handler handler) const;
  [[nodiscard]] Registration setMethodCallHandler(AsyncHandler handler) const;

 private:
  BinaryMessenger& messenger_;
  std::string name_;
  const StandardMethodCodec& codec_;
};

}  // namespace engine
