#include "CaptureConverter.h"

#include <QCoreApplication>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
}

#include <cmath>

CaptureConverter::CaptureConverter() = default;
CaptureConverter::~CaptureConverter() = default;

bool CaptureConverter::isRecordingFormat(const QAudioFormat& format) {
    const QAudioFormat wanted = formats::recordingAudioFormat();
    return format.sampleRate() == wanted.sampleRate() &&
           format.channelCount() == wanted.channelCount() &&
           format.sampleFormat() == wanted.sampleFormat();
}

bool CaptureConverter::setInputFormat(const QAudioFormat& format, QString* error, bool adjustable) {
    m_swr.reset();
    m_inBytesPerFrame = format.bytesPerFrame();
    m_passthrough = !adjustable && isRecordingFormat(format);
    if (m_passthrough) return true;

    AVSampleFormat sampleFormat = AV_SAMPLE_FMT_NONE;
    switch (format.sampleFormat()) {
        case QAudioFormat::UInt8:
            sampleFormat = AV_SAMPLE_FMT_U8;
            break;
        case QAudioFormat::Int16:
            sampleFormat = AV_SAMPLE_FMT_S16;
            break;
        case QAudioFormat::Int32:
            sampleFormat = AV_SAMPLE_FMT_S32;
            break;
        case QAudioFormat::Float:
            sampleFormat = AV_SAMPLE_FMT_FLT;
            break;
        default:
            break;
    }
    if (sampleFormat == AV_SAMPLE_FMT_NONE || format.channelCount() <= 0 ||
        format.sampleRate() <= 0) {
        if (error)
            *error = QCoreApplication::translate(
                "CaptureConverter", "the input device delivers an unsupported audio format");
        return false;
    }
    AVChannelLayout inLayout{};
    av_channel_layout_default(&inLayout, format.channelCount());
    AVChannelLayout outLayout{};
    av_channel_layout_default(&outLayout, kChannels);
    SwrContext* swr = nullptr;
    int rc = swr_alloc_set_opts2(&swr, &outLayout, AV_SAMPLE_FMT_S16, kSampleRate, &inLayout,
                                 sampleFormat, format.sampleRate(), 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    m_swr.reset(swr);
    // A mono microphone should sound as loud in both channels as it is, not 3 dB down as a
    // centre channel spread over two speakers would be.
    if (rc >= 0 && format.channelCount() == 1) {
        const double both[2] = {1.0, 1.0};
        rc = swr_set_matrix(swr, both, 1);
    }
    // Compensation needs the resampler even where the rates are the same.
    if (rc >= 0 && adjustable) rc = av_opt_set_int(swr, "flags", SWR_FLAG_RESAMPLE, 0);
    if (rc >= 0) rc = swr_init(swr);
    if (rc < 0) {
        if (error)
            *error = QCoreApplication::translate("CaptureConverter",
                                                 "cannot convert the input audio: %1")
                         .arg(ffmpeg::errorText(rc));
        m_swr.reset();
        return false;
    }
    return true;
}

bool CaptureConverter::setCompensation(double ratio) {
    if (!m_swr) return false;
    // Spread over a second of output, so the change of pitch stays far below what anyone
    // hears. The resampler forgets a compensation once its distance is done: the encoder sets
    // it again on every pass, well within that second.
    const int distance = kSampleRate;
    const int delta = int(std::lround(ratio * distance));
    if (swr_set_compensation(m_swr.get(), delta, distance) < 0) return false;
    return true;
}

bool CaptureConverter::convert(const char* input, std::int64_t frames, const std::int16_t** out,
                               std::int64_t* outFrames) {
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
    if (m_passthrough || !m_swr) return true;
    return run(nullptr, 0, out, outFrames);
}

bool CaptureConverter::run(const char* input, int frames, const std::int16_t** out,
                           std::int64_t* outFrames) {
    const int capacity = swr_get_out_samples(m_swr.get(), frames) + 32;
    if (m_out.size() < std::size_t(capacity) * kChannels)
        m_out.resize(std::size_t(capacity) * kChannels);
    auto* outPtr = reinterpret_cast<std::uint8_t*>(m_out.data());
    const auto* inPtr = reinterpret_cast<const std::uint8_t*>(input);
    const int got = swr_convert(m_swr.get(), &outPtr, capacity, input ? &inPtr : nullptr, frames);
    if (got < 0) return false;
    *out = m_out.data();
    *outFrames = got;
    return true;
}
