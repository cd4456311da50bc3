#pragma once

#include <filesystem>
#include <string>

#include "host/linux/ff_handles.h"
#include "host/linux/ff_input.h"

// Writing a container file (MP4 by default), opened as "file:" with a file-only protocol
// whitelist.
namespace host::ff {

// How packets of several streams reach the file.
enum class Interleaving {
  byTime,  // in time order: each is held until every other stream has caught up with it
  asGiven, // each at once, as written: a late stream holds nothing back
};

// Order of calls: create, addStream for every stream, begin, write any number of times,
// finish. A muxer destroyed before finish leaves an incomplete file behind that the
// caller removes. Move-only; one thread at a time.
class Muxer {
 public:
  static Muxer create(const std::filesystem::path& path, const std::string& format = "mp4",
                      Interleaving interleaving = Interleaving::byTime);

  // A stream fed by `encoder` (which must be open); returns its index.
  int addStream(const AVCodecContext& encoder);
  // A stream copied from an input stream with these parameters; returns its index.
  int addStream(const AVCodecParameters& parameters, Rational timeBase);

  // Writes the header. `options` are muxer options such as "movflags" = "+faststart".
  void begin(const std::string& options = {});
  // Writes `packet` (timestamps in `from`) to stream `streamIndex`, interleaved as created.
  // The packet is consumed.
  void write(AVPacket& packet, int streamIndex, Rational from);
  // Writes the trailer and closes the file.
  void finish();

  // The stream's time base; valid after begin.
  Rational timeBase(int streamIndex) const;

 private:
  Muxer(OutputContextPtr context, std::filesystem::path path, Interleaving interleaving)
      : context_(std::move(context)), path_(std::move(path)), interleaving_(interleaving) {}

  OutputContextPtr context_;
  std::filesystem::path path_;
  Interleaving interleaving_;
};

}  // namespace host::ff
