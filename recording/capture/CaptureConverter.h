#pragma once

#include "AudioFormat.h"
#include "FfmpegModule.h"
#include "RecordingFormats.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// Brings captured audio in whatever format the device delivered into the recording format
// (interleaved signed 16-bit stereo at 44100 Hz). Runs on the encoder thread, never in the capture
// callback. When the device already delivers the recording format the bytes pass through.
class CaptureConverter {
public:
    // What comes out: the recording format.
    static constexpr int kSampleRate = formats::kSampleRate;
    static constexpr int kChannels = formats::kChannels;

    CaptureConverter();
    ~CaptureConverter();
    CaptureConverter(const CaptureConverter&) = delete;
    CaptureConverter& operator=(const CaptureConverter&) = delete;

    // Prepares for input in `format`; false with *error when it cannot be converted. An
    // adjustable converter always resamples, so that setCompensation() can make it play a
    // little faster or slower.
    bool setInputFormat(const AudioFormat& format, QString* error, bool adjustable = false);
    // Adjustable converters only: from now on puts out `1 + ratio` times as many frames as the
    // rate conversion alone would (a few tenths of a percent at most).
    bool setCompensation(double ratio);

    // True when input needs no conversion.
    bool passthrough() const { return m_passthrough; }
    int inputBytesPerFrame() const { return m_inBytesPerFrame; }

    // Converts whole input frames; the result stays valid until the next call.
    // Returns false when the resampler fails.
    bool convert(const char* input, std::int64_t frames, const std::int16_t** out,
                 std::int64_t* outFrames);
    // Hands out what the resampler still holds at the end of a recording.
    bool drain(const std::int16_t** out, std::int64_t* outFrames);

    static bool isRecordingFormat(const AudioFormat& format);

private:
    bool run(const char* input, int frames, const std::int16_t** out, std::int64_t* outFrames);

    std::unique_ptr<AudioResampler> m_resampler;
    std::vector<std::int16_t> m_out;
    bool m_passthrough = true;
    int m_inBytesPerFrame = formats::kBytesPerFrame;
};
