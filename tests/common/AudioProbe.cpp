#include "AudioProbe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

struct FormatCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecCloser {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct SwrCloser {
    void operator()(SwrContext* c) const { swr_free(&c); }
};
struct PacketCloser {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameCloser {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};

QString avError(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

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

DecodedAudio decodeAudioFile(const QString& path) {
    DecodedAudio out;
    const QByteArray name = path.toUtf8();
    AVDictionary* opts = nullptr;
    const AVInputFormat* forced = nullptr;
    if (path.endsWith(QStringLiteral(".pcm"), Qt::CaseInsensitive)) {
        forced = av_find_input_format("s16le");
        av_dict_set(&opts, "sample_rate", "44100", 0);
        av_dict_set(&opts, "ch_layout", "stereo", 0);
    }
    AVFormatContext* raw = nullptr;
    int rc = avformat_open_input(&raw, name.constData(), forced, &opts);
    av_dict_free(&opts);
    if (rc < 0) {
        out.error = QStringLiteral("open: ") + avError(rc);
        return out;
    }
    std::unique_ptr<AVFormatContext, FormatCloser> fmt(raw);
    if ((rc = avformat_find_stream_info(fmt.get(), nullptr)) < 0) {
        out.error = QStringLiteral("stream info: ") + avError(rc);
        return out;
    }
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(fmt.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream < 0 || !codec) {
        out.error = QStringLiteral("no audio stream");
        return out;
    }
    out.formatName = QString::fromUtf8(fmt->iformat->name);
    std::unique_ptr<AVCodecContext, CodecCloser> dec(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(dec.get(), fmt->streams[stream]->codecpar);
    if ((rc = avcodec_open2(dec.get(), codec, nullptr)) < 0) {
        out.error = QStringLiteral("decoder: ") + avError(rc);
        return out;
    }
    out.codecName = QString::fromUtf8(codec->name);
    out.sourceChannels = dec->ch_layout.nb_channels;
    out.sampleRate = 44100;

    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    SwrContext* swrRaw = nullptr;
    if (swr_alloc_set_opts2(&swrRaw, &mono, AV_SAMPLE_FMT_FLT, out.sampleRate, &dec->ch_layout,
                            dec->sample_fmt, dec->sample_rate, 0, nullptr) < 0 ||
        swr_init(swrRaw) < 0) {
        swr_free(&swrRaw);
        out.error = QStringLiteral("resampler");
        return out;
    }
    std::unique_ptr<SwrContext, SwrCloser> swr(swrRaw);
    std::unique_ptr<AVPacket, PacketCloser> pkt(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameCloser> frame(av_frame_alloc());

    auto drain = [&]() {
        while (avcodec_receive_frame(dec.get(), frame.get()) >= 0) {
            const int maxOut = swr_get_out_samples(swr.get(), frame->nb_samples);
            const std::size_t at = out.mono.size();
            out.mono.resize(at + std::max(maxOut, 0));
            auto* dst = reinterpret_cast<uint8_t*>(out.mono.data() + at);
            const int got = swr_convert(swr.get(), &dst, maxOut,
                                        const_cast<const uint8_t**>(frame->extended_data),
                                        frame->nb_samples);
            out.mono.resize(at + std::max(got, 0));
            av_frame_unref(frame.get());
        }
    };
    // A truncated file ends in a read error or a damaged packet: keep what decoded before it.
    while (av_read_frame(fmt.get(), pkt.get()) >= 0) {
        if (pkt->stream_index == stream && avcodec_send_packet(dec.get(), pkt.get()) >= 0) drain();
        av_packet_unref(pkt.get());
    }
    avcodec_send_packet(dec.get(), nullptr);
    drain();
    out.ok = true;
    return out;
}

double dominantFrequency(const std::vector<float>& mono, int sampleRate, double lowHz,
                         double highHz) {
    if (mono.empty() || sampleRate <= 0) return 0;
    const std::size_t n = std::min<std::size_t>(mono.size(), sampleRate);
    const float* x = mono.data() + (mono.size() - n) / 2;
    double best = lowHz, bestPower = -1;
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
    std::size_t a = 0, b = mono.size();
    if (to > from) {
        a = std::min<std::size_t>(mono.size(), std::size_t(from * sampleRate));
        b = std::min<std::size_t>(mono.size(), std::size_t(to * sampleRate));
    }
    if (b <= a) return -200;
    double sum = 0;
    for (std::size_t i = a; i < b; ++i) sum += double(mono[i]) * mono[i];
    const double rms = std::sqrt(sum / double(b - a));
    return rms > 0 ? 20 * std::log10(rms) : -200;
}

double longestSilence(const std::vector<float>& mono, int sampleRate, double thresholdDbfs,
                      double edgeSeconds) {
    const std::size_t win = std::size_t(sampleRate / 100);
    const std::size_t edge = std::size_t(edgeSeconds * sampleRate);
    if (win == 0 || mono.size() <= 2 * edge + win) return 0;
    std::size_t run = 0, longest = 0;
    for (std::size_t at = edge; at + win <= mono.size() - edge; at += win) {
        double sum = 0;
        for (std::size_t i = at; i < at + win; ++i) sum += double(mono[i]) * mono[i];
        const double rms = std::sqrt(sum / double(win));
        const double db = rms > 0 ? 20 * std::log10(rms) : -200;
        run = db < thresholdDbfs ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return double(longest * win) / sampleRate;
}
