#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct SwrContext;
struct AVPacket;
struct AVFrame;

// Streams any file this program records as interleaved signed 16-bit stereo at 44100 Hz, a little
// at a time, so that a long file never has to be decoded up front. A ".pcm" file has no header and
// is read in the recording format. Used by one thread at a time.
class PlaybackDecoder {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;
    static constexpr int kBytesPerFrame = kChannels * 2;

    ~PlaybackDecoder();

    // Opens the file and its first audio stream; null with *error when it cannot be decoded.
    static std::unique_ptr<PlaybackDecoder> open(const QString& path, QString* error);

    // Copies up to `maxBytes` (a multiple of kBytesPerFrame) of decoded audio into `out`,
    // decoding more as needed. Returns 0 only at the end of the file or after a decoding error.
    std::int64_t read(char* out, std::int64_t maxBytes);

    bool atEnd() const { return m_finished && m_pendingPos >= m_pending.size(); }
    QString errorString() const { return m_error; }
    QString path() const { return m_path; }

private:
    PlaybackDecoder() = default;
    bool decodeMore();
    bool convert(const AVFrame* frame);

    struct FormatCloser {
        void operator()(AVFormatContext* c) const;
    };
    struct CodecCloser {
        void operator()(AVCodecContext* c) const;
    };
    struct SwrCloser {
        void operator()(SwrContext* c) const;
    };
    struct PacketCloser {
        void operator()(AVPacket* p) const;
    };
    struct FrameCloser {
        void operator()(AVFrame* f) const;
    };

    QString m_path;
    QString m_error;
    std::unique_ptr<AVFormatContext, FormatCloser> m_format;
    std::unique_ptr<AVCodecContext, CodecCloser> m_codec;
    std::unique_ptr<SwrContext, SwrCloser> m_swr;
    std::unique_ptr<AVPacket, PacketCloser> m_packet;
    std::unique_ptr<AVFrame, FrameCloser> m_frame;
    int m_stream = -1;
    bool m_demuxDone = false;     // no more packets; the decoder has been sent its flush
    bool m_finished = false;      // decoder and resampler fully drained
    std::vector<char> m_pending;  // converted audio not yet handed out
    std::size_t m_pendingPos = 0;
};
