#pragma once

#include "FfmpegUtil.h"
#include "RecordingFormats.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// Where a playback is, shared between the thread that plays and its owner: the owner reads the
// position and asks for a jump; the playing thread makes the jump at its next read.
struct PlaybackClock {
    std::atomic<std::int64_t> playedFrames{0};  // frames handed to the output so far
    std::atomic<std::int64_t> lengthMs{-1};     // the file's length, -1 while unknown
    std::atomic<std::int64_t> seekToMs{-1};     // a jump asked for and not made yet, or -1
};

// Streams any file this program records as interleaved signed 16-bit stereo at 44100 Hz, a little
// at a time, so that a long file never has to be decoded up front. A ".pcm" file has no header and
// is read in the recording format. Used by one thread at a time.
class PlaybackDecoder {
public:
    // What read() hands out: the recording format.
    static constexpr int kSampleRate = formats::kSampleRate;
    static constexpr int kChannels = formats::kChannels;
    static constexpr int kBytesPerFrame = formats::kBytesPerFrame;

    ~PlaybackDecoder();

    // Opens the file and its first audio stream; null with *error when it cannot be decoded.
    static std::unique_ptr<PlaybackDecoder> open(const QString& path, QString* error);

    // Copies up to `maxBytes` (a multiple of kBytesPerFrame) of decoded audio into `out`,
    // decoding more as needed. Returns 0 only at the end of the file or after a decoding error.
    std::int64_t read(char* out, std::int64_t maxBytes);

    // How long the file plays, in ms, as its container tells (no decoding); -1 when it does not.
    std::int64_t lengthMs() const;
    // Opens `path` only to ask its length; false with *error when it cannot be read.
    static bool probeLength(const QString& path, std::int64_t* ms, QString* error);

    // Keeps `clock` up to date from now on and takes the jumps asked through it.
    void setClock(std::shared_ptr<PlaybackClock> clock);
    // Goes on from `ms` into the file (clamped to the file); false when the file cannot seek.
    bool seekTo(std::int64_t ms);

    bool atEnd() const { return m_finished && m_pendingPos >= m_pending.size(); }
    QString errorString() const { return m_error; }
    QString path() const { return m_path; }

private:
    PlaybackDecoder() = default;
    bool decodeMore();
    bool convert(const AVFrame* frame);

    QString m_path;
    QString m_error;
    ffmpeg::InputContextPtr m_format;
    ffmpeg::CodecContextPtr m_codec;
    ffmpeg::SwrPtr m_swr;
    ffmpeg::PacketPtr m_packet;
    ffmpeg::FramePtr m_frame;
    int m_stream = -1;
    bool m_demuxDone = false;     // no more packets; the decoder has been sent its flush
    bool m_finished = false;      // decoder and resampler fully drained
    std::vector<char> m_pending;  // converted audio not yet handed out
    std::size_t m_pendingPos = 0;
    std::shared_ptr<PlaybackClock> m_clock;
    std::int64_t m_skipUntilMs = -1;  // after a jump: decoded audio before this place is dropped
};
