// Method calls over the messenger: encoding, awaiting the reply, and both handler styles.
#include "engine/method_channel.h"

#include <coroutine>

#include "base/async.h"
#include "base/errors.h"
#include "base/log.h"

namespace engine {

namespace {

// Sends a message when the awaiting coroutine suspends and resumes it with the reply. The
// messenger always replies from a posted event, so the resumption never happens inside
// this send, and it always replies, if need be with nothing when the other end is gone.
class ReplyAwaiter {
 public:
  ReplyAwaiter(BinaryMessenger& messenger, std::string channel, Bytes message)
      : messenger_(messenger), channel_(std::move(channel)), message_(std::move(message)) {}

  bool await_ready() const noexcept { return false; }

  void await_suspend(std::coroutine_handle<> waiter) {
    messenger_.send(channel_, std::move(message_), [reply = reply_, waiter](Bytes bytes) {
      *reply = std::move(bytes);
      waiter.resume();
    });
  }

  Bytes await_resume() { return std::move(*reply_); }

 private:
  BinaryMessenger& messenger_;
  std::string channel_;
  Bytes message_;
  std::shared_ptr<Bytes> reply_ = std::make_shared<Bytes>();
};

// The messenger-level handler for a method handler: decodes the call and gives it with its
// one-shot result to `onCall`. An undecodable call is answered with an error right away.
// A failure that escapes `onCall` destroys the result on the way out, which answers
// "no_reply"; the messenger logs the failure.
template <typename OnCall>
BinaryMessenger::Handler decodingHandler(const StandardMethodCodec& codec, std::string channel,
                                         OnCall onCall) {
  return [codec = &codec, channel = std::move(channel), onCall = std::move(onCall)](
             Bytes message, BinaryMessenger::Reply reply) {
    MethodResult result(std::move(reply), *codec);
    MethodCall call;
    try {
      call = codec->decodeMethodCall(message);
    } catch (const CodecError& failure) {
      base::debugLog("channel " + channel + ": undecodable call: " + failure.what());
      result.error("error", std::string(failure.what()));
      return;
    }
    onCall(std::move(call), std::move(result));
  };
}

// Runs an application-style handler to its end and turns its outcome into the reply.
// Takes the handler by value: a coroutine lambda's captures live in the std::function,
// which must outlive the handler's task even if the channel's handler is replaced meanwhile.
QCoro::Task<void> answerFromTask(MethodChannel::AsyncHandler handler, MethodCall call,
                                 MethodResult result) {
  try {
    Value value = co_await handler(std::move(call));
    result.success(value);
  } catch (const PlatformException& failure) {
    result.error(failure.code(), failure.message(), failure.details());
  } catch (const MissingPluginException&) {
    result.notImplemented();
  } catch (...) {
    result.error("error", base::describeCurrentFailure());
  }
}

}  // namespace

MethodChannel::MethodChannel(BinaryMessenger& messenger, std::string name,
                             const StandardMethodCodec& codec)
    : messenger_(messenger), name_(std::move(name)), codec_(codec) {}

// Everything used after the await is copied first: the channel object may be gone by the
// time the reply arrives.
QCoro::Task<Value> MethodChannel::invokeMethod(std::string method, Value arguments) const {
  const StandardMethodCodec& codec = codec_;
  std::string channel = name_;
  Bytes message = codec.encodeMethodCall(MethodCall{method, std::move(arguments)});
  Bytes reply = co_await ReplyAwaiter(messenger_, channel, std::move(message));
  if (reply.empty()) throw MissingPluginException(method, channel);
  auto envelope = codec.decodeEnvelope(reply);
  if (auto* error = std::get_if<MethodError>(&envelope)) {
    throw PlatformException(std::move(error->code), std::move(error->message),
                            std::move(error->details));
  }
  co_return std::move(std::get<Value>(envelope));
}

Registration MethodChannel::setMethodCallHandler(Handler handler) const {
  if (!handler) return messenger_.setMessageHandler(name_, nullptr);
  return messenger_.setMessageHandler(
      name_, decodingHandler(codec_, name_,
                             [handler = std::move(handler)](MethodCall call, MethodResult result) {
                               handler(call, std::move(result));
                             }));
}

Registration MethodChannel::setMethodCallHandler(AsyncHandler handler) const {
  if (!handler) return messenger_.setMessageHandler(name_, nullptr);
  return messenger_.setMessageHandler(
      name_, decodingHandler(codec_, name_,
                             [handler = std::move(handler), channel = name_](MethodCall call,
                                                                             MethodResult result) {
                               std::string what = "channel " + channel + ", method " + call.method;
                               base::spawn(answerFromTask(handler, std::move(call), std::move(result)),
                                           std::move(what));
                             }));
}

}  // namespace engine
