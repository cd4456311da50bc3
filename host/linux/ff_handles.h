#pragma once

#include <memory>

struct AVAudioFifo;
struct AVCodecContext;
struct AVCodecParameters;
struct AVFilterGraph;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;
struct SwsContext;

// Owning handles for FFmpeg objects: each deleter calls the matching free function, so an
// object is released on every path, success or failure. Any thread may own a handle; an
// object is used by one thread at a time.
namespace host::ff {

struct FrameDeleter { void operator()(AVFrame* frame) const noexcept; };
struct PacketDeleter { void operator()(AVPacket* packet) const noexcept; };
struct CodecContextDeleter { void operator()(AVCodecContext* context) const noexcept; };
struct CodecParametersDeleter { void operator()(AVCodecParameters* parameters) const noexcept; };
// For contexts opened with avformat_open_input.
struct InputContextDeleter { void operator()(AVFormatContext* context) const noexcept; };
// For contexts made with avformat_alloc_output_context2; closes their file too.
struct OutputContextDeleter { void operator()(AVFormatContext* context) const noexcept; };
struct FilterGraphDeleter { void operator()(AVFilterGraph* graph) const noexcept; };
struct ResamplerDeleter { void operator()(SwrContext* context) const noexcept; };
struct ScalerDeleter { void operator()(SwsContext* context) const noexcept; };
struct AudioFifoDeleter { void operator()(AVAudioFifo* fifo) const noexcept; };

using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using CodecParametersPtr = std::unique_ptr<AVCodecParameters, CodecParametersDeleter>;
using InputContextPtr = std::unique_ptr<AVFormatContext, InputContextDeleter>;
using OutputContextPtr = std::unique_ptr<AVFormatContext, OutputContextDeleter>;
using FilterGraphPtr = std::unique_ptr<AVFilterGraph, FilterGraphDeleter>;
using ResamplerPtr = std::unique_ptr<SwrContext, ResamplerDeleter>;
using ScalerPtr = std::unique_ptr<SwsContext, ScalerDeleter>;
using AudioFifoPtr = std::unique_ptr<AVAudioFifo, AudioFifoDeleter>;

// Allocators that throw ff::Error instead of returning null.
FramePtr allocateFrame();
PacketPtr allocatePacket();
// A copy of `source` (which may be shared between threads once made).
CodecParametersPtr copyParameters(const AVCodecParameters& source);

}  // namespace host::ff
