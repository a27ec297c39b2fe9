/*
 * Builds FFmpeg resamplers that turn capture audio, in the device's sample format, channel count
 * and rate, into interleaved 16-bit audio at the program's rate and channel count.
 * makeFfmpegResampler maps the device's format to FFmpeg's, sets up and initialises the context,
 * and refuses formats it does not know. FfmpegResampler then wraps the context. maxOutput sizes
 * output buffers, convert pushes audio through, and setCompensation stretches or shrinks the
 * output to follow clock drift.
 */
#include "FfmpegModule.h"
#include "FfmpegUtil.h"
#include "RecordingFormats.h"

#include <QCoreApplication>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
}

namespace {

class FfmpegResampler final : public AudioResampler {
public:
    explicit FfmpegResampler(ffmpeg::SwrPtr swr) : m_swr(std::move(swr)) {}

    // An upper bound on the output for `frames` more input, including what the resampler already
    // holds.
    int maxOutput(int frames) override { return swr_get_out_samples(m_swr.get(), frames); }

    // Pass null input to drain the buffered samples. `input` is one interleaved buffer, given as a
    // single plane. Returns the frames written, at most `capacity`, or -1 on error.
    int convert(const std::uint8_t* input, int frames, std::int16_t* out, int capacity) override {
        auto* outPtr = reinterpret_cast<std::uint8_t*>(out);
        const int got = swr_convert(m_swr.get(), &outPtr, capacity, input ? &input : nullptr,
                                    input ? frames : 0);
        return got < 0 ? -1 : got;
    }

    // Over `distance` output samples, `delta` samples are added or removed, which speeds up or
    // slows down the output slightly.
    bool setCompensation(int delta, int distance) override {
        return swr_set_compensation(m_swr.get(), delta, distance) >= 0;
    }

private:
    ffmpeg::SwrPtr m_swr;
};

}  // namespace

std::unique_ptr<AudioResampler> makeFfmpegResampler(const ResamplerInput& input, QString* why) {
    AVSampleFormat sampleFormat = AV_SAMPLE_FMT_NONE;
    // Only these four interleaved formats are accepted. Any other value stays AV_SAMPLE_FMT_NONE
    // and is refused below.
    switch (AudioFormat::SampleFormat(input.sampleFormat)) {
        case AudioFormat::UInt8:
            sampleFormat = AV_SAMPLE_FMT_U8;
            break;
        case AudioFormat::Int16:
            sampleFormat = AV_SAMPLE_FMT_S16;
            break;
        case AudioFormat::Int32:
            sampleFormat = AV_SAMPLE_FMT_S32;
            break;
        case AudioFormat::Float:
            sampleFormat = AV_SAMPLE_FMT_FLT;
            break;
        default:
            break;
    }
    // `why` is written without a null check, so callers must pass a valid pointer.
    if (sampleFormat == AV_SAMPLE_FMT_NONE || input.channels <= 0 || input.sampleRate <= 0) {
        *why = QCoreApplication::translate("CaptureConverter",
                                           "the input device delivers an unsupported audio format");
        return nullptr;
    }
    AVChannelLayout inLayout{};
    av_channel_layout_default(&inLayout, input.channels);
    AVChannelLayout outLayout{};
    av_channel_layout_default(&outLayout, formats::kChannels);
    SwrContext* raw = nullptr;
    int rc = swr_alloc_set_opts2(&raw, &outLayout, AV_SAMPLE_FMT_S16, formats::kSampleRate,
                                 &inLayout, sampleFormat, input.sampleRate, 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    // From here `swr` owns the context, so each failing return below frees it.
    ffmpeg::SwrPtr swr(raw);
    // A mono microphone should sound as loud in both channels as it is, not 3 dB down as a
    // centre channel spread over two speakers would be.
    if (rc >= 0 && input.channels == 1) {
        const double both[2] = {1.0, 1.0};
        // With a stride of 1 and one input channel, each of the two outputs takes that input at
        // gain 1.0.
        rc = swr_set_matrix(raw, both, 1);
    }
    // Compensation needs the resampler even where the rates are the same.
    if (rc >= 0 && input.adjustable) rc = av_opt_set_int(raw, "flags", SWR_FLAG_RESAMPLE, 0);
    // The matrix and the flags must be in place before swr_init, which fixes the setup.
    if (rc >= 0) rc = swr_init(raw);
    if (rc < 0) {
        *why = QCoreApplication::translate("CaptureConverter", "cannot convert the input audio: %1")
                   .arg(ffmpeg::errorText(rc));
        return nullptr;
    }
    return std::make_unique<FfmpegResampler>(std::move(swr));
}
