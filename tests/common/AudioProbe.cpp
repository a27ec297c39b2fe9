/*
 * Decodes an audio file into a mono float signal at the recording rate and measures that signal.
 * decodeAudioFile opens the file with FFmpeg, picks the best audio stream and optionally seeks. It
 * then pushes packets through the decoder and a mono resampler into DecodedAudio::mono. Faults do
 * not stop it: failing return codes are counted in the result, and so is anything FFmpeg logs at
 * error level while an ErrorLogCapture lives. The measuring functions share no state.
 */
#include "AudioProbe.h"

// The program's own FFmpeg ownership helpers and recording format, by path: this support library
// is shared by every test and does not link the recording library.
#include "FfmpegUtil.h"
#include "RecordingFormats.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <numbers>

namespace {

// Counts what FFmpeg logs at error level while one decode runs (decoders report damaged input
// this way and carry on).
class ErrorLogCapture {
public:
    // The target pointer and the callback are process-wide, so captures must not overlap; the
    // destructor restores FFmpeg's default callback.
    explicit ErrorLogCapture(DecodedAudio* out) {
        QMutexLocker lock(&mutex());
        current() = out;
        av_log_set_callback(&callback);
    }
    ~ErrorLogCapture() {
        QMutexLocker lock(&mutex());
        av_log_set_callback(&av_log_default_callback);
        current() = nullptr;
    }

private:
    static QMutex& mutex() {
        static QMutex m;
        return m;
    }
    static DecodedAudio*& current() {
        static DecodedAudio* out = nullptr;
        return out;
    }
    // Lower numbers are more severe in FFmpeg, so fatal and panic messages count too. `args` is
    // copied because formatting consumes it and the original still goes to the default callback.
    static void callback(void* avcl, int level, const char* fmt, va_list args) {
        if (level <= AV_LOG_ERROR) {
            va_list copy;
            va_copy(copy, args);
            char line[1024] = {};
            int prefix = 1;
            av_log_format_line(avcl, level, fmt, copy, line, sizeof line, &prefix);
            va_end(copy);
            QMutexLocker lock(&mutex());
            if (DecodedAudio* out = current()) {
                ++out->decodeErrors;
                if (out->errorMessages.size() < 8)
                    out->errorMessages << QString::fromUtf8(line).trimmed();
            }
        }
        av_log_default_callback(avcl, level, fmt, args);
    }
};

void noteError(DecodedAudio& out, const QString& what, int code) {
    ++out.decodeErrors;
    if (out.errorMessages.size() < 8)
        out.errorMessages << what + QStringLiteral(": ") + ffmpeg::errorText(code);
}

// Goertzel recurrence for one frequency; the result is the squared magnitude of that bin, used
// only to compare frequencies.
double goertzelPower(const float* x, std::size_t n, int rate, double freq) {
    const double w = 2.0 * std::numbers::pi * freq / rate;
    const double coeff = 2.0 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double s0 = x[i] + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - coeff * s1 * s2;
}

}  // namespace

DecodedAudio decodeAudioFile(const QString& path, double fromSeconds) {
    DecodedAudio out;
    ErrorLogCapture capture(&out);
    const QByteArray name = path.toUtf8();
    AVDictionary* rawOptions = nullptr;
    const AVInputFormat* forced = nullptr;
    // Headerless .pcm needs the demuxer, rate and channel layout supplied; the layout goes in as
    // its text name.
    if (path.endsWith(QStringLiteral(".pcm"), Qt::CaseInsensitive)) {
        forced = av_find_input_format("s16le");
        av_dict_set_int(&rawOptions, "sample_rate", formats::kSampleRate, 0);
        AVChannelLayout layout{};
        av_channel_layout_default(&layout, formats::kChannels);
        char layoutName[64] = {};
        av_channel_layout_describe(&layout, layoutName, sizeof layoutName);
        av_dict_set(&rawOptions, "ch_layout", layoutName, 0);
    }
    ffmpeg::DictionaryPtr opts(rawOptions);
    AVFormatContext* raw = nullptr;
    // avformat_open_input replaces the dictionary with the options it did not use; handing it back
    // to `opts` frees it on every path.
    rawOptions = opts.release();
    int rc = avformat_open_input(&raw, name.constData(), forced, &rawOptions);
    opts.reset(rawOptions);
    if (rc < 0) {
        out.error = QStringLiteral("open: ") + ffmpeg::errorText(rc);
        return out;
    }
    ffmpeg::InputContextPtr fmt(raw);
    if ((rc = avformat_find_stream_info(fmt.get(), nullptr)) < 0) {
        out.error = QStringLiteral("stream info: ") + ffmpeg::errorText(rc);
        return out;
    }
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(fmt.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream < 0 || !codec) {
        out.error = QStringLiteral("no audio stream");
        return out;
    }
    out.formatName = QString::fromUtf8(fmt->iformat->name);
    if (fmt->duration != AV_NOPTS_VALUE)
        out.containerSeconds = double(fmt->duration) / AV_TIME_BASE;
    ffmpeg::CodecContextPtr dec(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(dec.get(), fmt->streams[stream]->codecpar);
    if ((rc = avcodec_open2(dec.get(), codec, nullptr)) < 0) {
        out.error = QStringLiteral("decoder: ") + ffmpeg::errorText(rc);
        return out;
    }
    out.codecName = QString::fromUtf8(codec->name);
    out.sourceChannels = dec->ch_layout.nb_channels;
    out.sampleRate = formats::kSampleRate;

    const AVRational timeBase = fmt->streams[stream]->time_base;
    if (fromSeconds > 0) {
        // Seconds to stream time-base units: 2 s at 1/44100 gives 88200. BACKWARD lands at or
        // before that point, so the real start is taken from the first frame's pts.
        const auto target = std::int64_t(fromSeconds / av_q2d(timeBase));
        if ((rc = av_seek_frame(fmt.get(), stream, target, AVSEEK_FLAG_BACKWARD)) < 0) {
            out.error = QStringLiteral("seek: ") + ffmpeg::errorText(rc);
            return out;
        }
    }

    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    SwrContext* swrRaw = nullptr;
    // Downmixes and resamples whatever the decoder yields to mono float at out.sampleRate; freed
    // by hand on failure because no owner exists yet.
    if (swr_alloc_set_opts2(&swrRaw, &mono, AV_SAMPLE_FMT_FLT, out.sampleRate, &dec->ch_layout,
                            dec->sample_fmt, dec->sample_rate, 0, nullptr) < 0 ||
        swr_init(swrRaw) < 0) {
        swr_free(&swrRaw);
        out.error = QStringLiteral("resampler");
        return out;
    }
    ffmpeg::SwrPtr swr(swrRaw);
    ffmpeg::PacketPtr pkt(av_packet_alloc());
    ffmpeg::FramePtr frame(av_frame_alloc());

    bool first = true;
    // rc is captured by reference; EAGAIN (wants input) and EOF (flushed) are normal stops, and
    // any other code is a decode fault.
    auto drain = [&]() {
        while ((rc = avcodec_receive_frame(dec.get(), frame.get())) >= 0) {
            if (first) {
                first = false;
                if (frame->pts != AV_NOPTS_VALUE) out.startSeconds = frame->pts * av_q2d(timeBase);
            }
            // This is an upper bound on output, so `mono` is grown to it, written in place, then
            // cut to the samples actually converted.
            const int maxOut = swr_get_out_samples(swr.get(), frame->nb_samples);
            const std::size_t at = out.mono.size();
            out.mono.resize(at + std::max(maxOut, 0));
            auto* dst = reinterpret_cast<uint8_t*>(out.mono.data() + at);
            const int got =
                swr_convert(swr.get(), &dst, maxOut,
                            const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
            out.mono.resize(at + std::max(got, 0));
            av_frame_unref(frame.get());
        }
        if (rc != AVERROR(EAGAIN) && rc != AVERROR_EOF)
            noteError(out, QStringLiteral("decode"), rc);
    };
    // A truncated file ends in a read error or a damaged packet: keep what decoded before it,
    // and count the fault.
    while ((rc = av_read_frame(fmt.get(), pkt.get())) >= 0) {
        if (pkt->stream_index == stream) {
            rc = avcodec_send_packet(dec.get(), pkt.get());
            if (rc < 0)
                noteError(out, QStringLiteral("packet"), rc);
            else
                drain();
        }
        av_packet_unref(pkt.get());
    }
    // Any negative code ends the loop; only EOF means the whole file was read.
    if (rc != AVERROR_EOF) noteError(out, QStringLiteral("read"), rc);
    avcodec_send_packet(dec.get(), nullptr);
    drain();
    // Set even when faults were counted: a truncated file keeps its decoded part, with
    // decodeErrors above zero.
    out.ok = true;
    return out;
}

double dominantFrequency(const std::vector<float>& mono, int sampleRate, double lowHz,
                         double highHz) {
    if (mono.empty() || sampleRate <= 0) return 0;
    // At most one second from the middle: 100000 samples at 44100 Hz give n = 44100, starting at
    // sample 27950.
    const std::size_t n = std::min<std::size_t>(mono.size(), sampleRate);
    const float* x = mono.data() + (mono.size() - n) / 2;
    double best = lowHz, bestPower = -1;
    // A 10 Hz coarse pass (496 probes for 50 to 5000 Hz) is followed by 0.5 Hz steps within 10 Hz
    // of the winner. bestPower carries over, so `best` moves only on more energy.
    for (double f = lowHz; f <= highHz; f += 10) {
        const double p = goertzelPower(x, n, sampleRate, f);
        if (p > bestPower) bestPower = p, best = f;
    }
    const double coarse = best;
    for (double f = coarse - 10; f <= coarse + 10; f += 0.5) {
        const double p = goertzelPower(x, n, sampleRate, f);
        if (p > bestPower) bestPower = p, best = f;
    }
    return best;
}

double rmsDbfs(const std::vector<float>& mono, int sampleRate, double from, double to) {
    // Bounds clamp to the signal: from 1 to 2 at 44100 Hz covers samples 44100 to 88199.
    std::size_t a = 0, b = mono.size();
    if (to > from) {
        a = std::min<std::size_t>(mono.size(), std::size_t(from * sampleRate));
        b = std::min<std::size_t>(mono.size(), std::size_t(to * sampleRate));
    }
    if (b <= a) return -200;
    double sum = 0;
    for (std::size_t i = a; i < b; ++i) sum += double(mono[i]) * mono[i];
    const double rms = std::sqrt(sum / double(b - a));
    // Silence and empty ranges give -200 rather than minus infinity; a full-scale sine (RMS 0.707)
    // gives about -3 dBFS.
    return rms > 0 ? 20 * std::log10(rms) : -200;
}

double longestSilence(const std::vector<float>& mono, int sampleRate, double thresholdDbfs,
                      double edgeSeconds) {
    // At 44100 Hz this means 441-sample windows and a 4410-sample edge for 0.1 s; with no room for
    // one window between the edges the result is 0.
    const std::size_t win = std::size_t(sampleRate / 100);
    const std::size_t edge = std::size_t(edgeSeconds * sampleRate);
    if (win == 0 || mono.size() <= 2 * edge + win) return 0;
    std::size_t run = 0, longest = 0;
    for (std::size_t at = edge; at + win <= mono.size() - edge; at += win) {
        double sum = 0;
        for (std::size_t i = at; i < at + win; ++i) sum += double(mono[i]) * mono[i];
        const double rms = std::sqrt(sum / double(win));
        const double db = rms > 0 ? 20 * std::log10(rms) : -200;
        // A window at or above the threshold resets the run; 50 quiet windows in a row give 50 ×
        // 441 / 44100 = 0.5 s.
        run = db < thresholdDbfs ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return double(longest * win) / sampleRate;
}
