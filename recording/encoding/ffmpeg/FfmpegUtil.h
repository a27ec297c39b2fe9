#pragma once

// The one place that knows how to free each FFmpeg object and how to turn an FFmpeg error code
// into text. Every FFmpeg object the program holds lives in one of these pointers, so no path
// out of a function (early return, exception) can leak or double-free one.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

#include <QString>

#include <memory>

namespace ffmpeg {

struct OutputContextDeleter {
    void operator()(AVFormatContext* c) const { avformat_free_context(c); }
};
struct InputContextDeleter {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecContextDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct SwrDeleter {
    void operator()(SwrContext* c) const { swr_free(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct DictionaryDeleter {
    void operator()(AVDictionary* d) const { av_dict_free(&d); }
};
struct AvioDeleter {
    void operator()(AVIOContext* c) const {
        // The context may have replaced the buffer it was given; free whatever it holds now.
        av_freep(&c->buffer);
        avio_context_free(&c);
    }
};

// A muxer's context (avformat_alloc_output_context2).
using OutputContextPtr = std::unique_ptr<AVFormatContext, OutputContextDeleter>;
// A demuxer's context (avformat_open_input).
using InputContextPtr = std::unique_ptr<AVFormatContext, InputContextDeleter>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using SwrPtr = std::unique_ptr<SwrContext, SwrDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using DictionaryPtr = std::unique_ptr<AVDictionary, DictionaryDeleter>;
using AvioPtr = std::unique_ptr<AVIOContext, AvioDeleter>;

// FFmpeg's own words for an error code.
inline QString errorText(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

}  // namespace ffmpeg
