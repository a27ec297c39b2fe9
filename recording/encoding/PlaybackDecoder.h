#pragma once

#include "RecordingFormats.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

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

    virtual ~PlaybackDecoder() = default;

    // Opens the file and its first audio stream; null with *error when it cannot be decoded
    // (also when the FFmpeg module that decodes is missing).
    static std::unique_ptr<PlaybackDecoder> open(const QString& path, QString* error);
    // Opens `path` only to ask its length; false with *error when it cannot be read.
    static bool probeLength(const QString& path, std::int64_t* ms, QString* error);

    // Copies up to `maxBytes` (a multiple of kBytesPerFrame) of decoded audio into `out`,
    // decoding more as needed. Returns 0 only at the end of the file or after a decoding error.
    virtual std::int64_t read(char* out, std::int64_t maxBytes) = 0;

    // How long the file plays, in ms, as its container tells (no decoding); -1 when it does not.
    virtual std::int64_t lengthMs() const = 0;

    // Keeps `clock` up to date from now on and takes the jumps asked through it.
    virtual void setClock(std::shared_ptr<PlaybackClock> clock) = 0;
    // Goes on from `ms` into the file (clamped to the file); false when the file cannot seek.
    virtual bool seekTo(std::int64_t ms) = 0;

    virtual bool atEnd() const = 0;
    virtual QString errorString() const = 0;
    virtual QString path() const = 0;
};
