/*
 * Converts captured audio to the recording format, either by passing the bytes straight through or
 * through an FFmpeg resampler that setInputFormat() creates. convert() and drain() share one
 * output buffer, which run() grows as needed.
 */
#include "CaptureConverter.h"

#include <cmath>

CaptureConverter::CaptureConverter() = default;
CaptureConverter::~CaptureConverter() = default;

bool CaptureConverter::isRecordingFormat(const AudioFormat& format) {
    const AudioFormat wanted = formats::recordingAudioFormat();
    return format.sampleRate() == wanted.sampleRate() &&
           format.channelCount() == wanted.channelCount() &&
           format.sampleFormat() == wanted.sampleFormat();
}

bool CaptureConverter::setInputFormat(const AudioFormat& format, QString* error, bool adjustable) {
    m_resampler.reset();
    m_inBytesPerFrame = format.bytesPerFrame();
    // Passthrough is used only when the device format already matches and no compensation is
    // wanted. Each call first drops any earlier resampler.
    m_passthrough = !adjustable && isRecordingFormat(format);
    if (m_passthrough) return true;

    QString why;
    const FfmpegFunctions* ffmpeg = ffmpegmodule::functions(&why);
    if (ffmpeg) {
        ResamplerInput input;
        input.sampleFormat = int(format.sampleFormat());
        input.channels = format.channelCount();
        input.sampleRate = format.sampleRate();
        input.adjustable = adjustable;
        m_resampler = ffmpeg->makeResampler(input, &why);
    }
    // When FFmpeg is unavailable, why holds the reason its functions could not be loaded.
    if (!m_resampler) {
        if (error) *error = why;
        return false;
    }
    return true;
}

bool CaptureConverter::setCompensation(double ratio) {
    if (!m_resampler) return false;
    // Spread over a second of output, so the change of pitch stays far below what anyone
    // hears. The resampler forgets a compensation once its distance is done: the encoder sets
    // it again on every pass, well within that second.
    const int distance = kSampleRate;
    // Example: a ratio of 0.002 gives a delta of lround(88.2) = 88 extra frames over 44100.
    const int delta = int(std::lround(ratio * distance));
    return m_resampler->setCompensation(delta, distance);
}

bool CaptureConverter::convert(const char* input, std::int64_t frames, const std::int16_t** out,
                               std::int64_t* outFrames) {
    // Passthrough hands back a pointer into the caller's input, valid only as long as that input
    // is.
    if (m_passthrough) {
        *out = reinterpret_cast<const std::int16_t*>(input);
        *outFrames = frames;
        return true;
    }
    return run(input, int(frames), out, outFrames);
}

bool CaptureConverter::drain(const std::int16_t** out, std::int64_t* outFrames) {
    *out = nullptr;
    *outFrames = 0;
    // Nothing is held back in passthrough or when there is no resampler.
    if (m_passthrough || !m_resampler) return true;
    return run(nullptr, 0, out, outFrames);
}

bool CaptureConverter::run(const char* input, int frames, const std::int16_t** out,
                           std::int64_t* outFrames) {
    // Room for the resampler's estimate plus 32 spare frames. The buffer holds interleaved
    // samples, kChannels int16 values per frame, and it only ever grows.
    const int capacity = m_resampler->maxOutput(frames) + 32;
    if (m_out.size() < std::size_t(capacity) * kChannels)
        m_out.resize(std::size_t(capacity) * kChannels);
    const int got = m_resampler->convert(reinterpret_cast<const std::uint8_t*>(input), frames,
                                         m_out.data(), capacity);
    // On a negative count, *out and *outFrames are left unchanged.
    if (got < 0) return false;
    *out = m_out.data();
    *outFrames = got;
    return true;
}
