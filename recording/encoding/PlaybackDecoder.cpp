#include "PlaybackDecoder.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

PlaybackDecoder::~PlaybackDecoder() = default;

std::unique_ptr<PlaybackDecoder> PlaybackDecoder::open(const QString& path, QString* error) {
    auto failWith = [&](const QString& why) -> std::unique_ptr<PlaybackDecoder> {
        if (error)
            *error = QCoreApplication::translate("PlaybackDecoder", "Cannot play \"%1\": %2")
                         .arg(path, why);
        return nullptr;
    };
    const QFileInfo info(path);
    if (!info.isFile())
        return failWith(QCoreApplication::translate("PlaybackDecoder", "no such file"));

    std::unique_ptr<PlaybackDecoder> d(new PlaybackDecoder);
    d->m_path = path;

    // Raw recordings carry no header: read them in the format they were recorded in.
    const AVInputFormat* forced = nullptr;
    AVDictionary* rawOptions = nullptr;
    const formats::Format* format = formats::byExtension(info.suffix());
    if (format && format->code == libZPlay::sfPCM) {
        forced = av_find_input_format(format->demuxer);
        av_dict_set_int(&rawOptions, "sample_rate", kSampleRate, 0);
        AVChannelLayout layout{};
        av_channel_layout_default(&layout, kChannels);
        char name[64] = {};
        av_channel_layout_describe(&layout, name, sizeof name);
        av_dict_set(&rawOptions, "ch_layout", name, 0);
    }
    ffmpeg::DictionaryPtr options(rawOptions);

    AVFormatContext* fmt = nullptr;
    const QByteArray native = QFile::encodeName(path);
    AVDictionary* opts = options.release();
    int rc = avformat_open_input(&fmt, native.constData(), forced, &opts);
    options.reset(opts);
    if (rc < 0) return failWith(ffmpeg::errorText(rc));
    d->m_format.reset(fmt);

    rc = avformat_find_stream_info(fmt, nullptr);
    if (rc < 0) return failWith(ffmpeg::errorText(rc));

    const AVCodec* codec = nullptr;
    rc = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (rc < 0 || !codec)
        return failWith(QCoreApplication::translate("PlaybackDecoder", "the file holds no audio"));
    d->m_stream = rc;

    d->m_codec.reset(avcodec_alloc_context3(codec));
    if (!d->m_codec)
        return failWith(QCoreApplication::translate("PlaybackDecoder", "out of memory"));
    rc = avcodec_parameters_to_context(d->m_codec.get(), fmt->streams[d->m_stream]->codecpar);
    if (rc < 0) return failWith(ffmpeg::errorText(rc));
    rc = avcodec_open2(d->m_codec.get(), codec, nullptr);
    if (rc < 0) return failWith(ffmpeg::errorText(rc));
    if (d->m_codec->ch_layout.nb_channels <= 0 || d->m_codec->sample_rate <= 0)
        return failWith(QCoreApplication::translate("PlaybackDecoder",
                                                    "the audio stream has no usable format"));

    d->m_packet.reset(av_packet_alloc());
    d->m_frame.reset(av_frame_alloc());
    if (!d->m_packet || !d->m_frame)
        return failWith(QCoreApplication::translate("PlaybackDecoder", "out of memory"));

    // Decode the first block now, so that a file whose header looks right but whose audio does
    // not decode is refused when it is opened rather than by silence.
    if (!d->decodeMore() && d->m_pending.empty()) {
        return failWith(d->m_error.isEmpty() ? QCoreApplication::translate(
                                                   "PlaybackDecoder", "the file holds no audio")
                                             : d->m_error);
    }
    return d;
}

std::int64_t PlaybackDecoder::read(char* out, std::int64_t maxBytes) {
    if (m_clock) {
        const std::int64_t jump = m_clock->seekToMs.exchange(-1);
        if (jump >= 0) seekTo(jump);
    }
    maxBytes -= maxBytes % kBytesPerFrame;
    std::int64_t done = 0;
    while (done < maxBytes) {
        if (m_pendingPos >= m_pending.size()) {
            m_pending.clear();
            m_pendingPos = 0;
            if (m_finished || !decodeMore()) {
                if (m_pending.empty()) break;
            }
            continue;
        }
        const auto n =
            std::min<std::int64_t>(maxBytes - done, std::int64_t(m_pending.size() - m_pendingPos));
        std::memcpy(out + done, m_pending.data() + m_pendingPos, std::size_t(n));
        m_pendingPos += std::size_t(n);
        done += n;
    }
    if (m_clock) m_clock->playedFrames.fetch_add(done / kBytesPerFrame);
    return done;
}

void PlaybackDecoder::setClock(std::shared_ptr<PlaybackClock> clock) {
    m_clock = std::move(clock);
    if (m_clock) m_clock->lengthMs.store(lengthMs());
}

bool PlaybackDecoder::seekTo(std::int64_t ms) {
    const std::int64_t length = lengthMs();
    if (length >= 0) ms = std::min(ms, length);
    ms = std::max<std::int64_t>(ms, 0);
    const AVStream* stream = m_format->streams[m_stream];
    const std::int64_t ts = av_rescale_q(ms, AVRational{1, 1000}, stream->time_base);
    const int rc = av_seek_frame(m_format.get(), m_stream, ts, AVSEEK_FLAG_BACKWARD);
    if (rc < 0) {
        m_error = ffmpeg::errorText(rc);
        return false;
    }
    avcodec_flush_buffers(m_codec.get());
    m_pending.clear();
    m_pendingPos = 0;
    m_demuxDone = false;
    m_finished = false;
    // Containers land on a page or a key frame at or before the place (an Ogg page can start a
    // second early): what comes before it is decoded and dropped.
    m_skipUntilMs = ms;
    if (m_clock) m_clock->playedFrames.store(ms * kSampleRate / 1000);
    return true;
}

// Decodes until at least one frame has been converted into m_pending, or the end is reached.
// Returns false when nothing more will come.
bool PlaybackDecoder::decodeMore() {
    while (!m_finished) {
        int rc = avcodec_receive_frame(m_codec.get(), m_frame.get());
        if (rc == 0) {
            std::int64_t frameStartMs = -1;
            if (m_skipUntilMs >= 0 && m_frame->best_effort_timestamp != AV_NOPTS_VALUE)
                frameStartMs =
                    av_rescale_q(m_frame->best_effort_timestamp,
                                 m_format->streams[m_stream]->time_base, AVRational{1, 1000});
            const bool ok = convert(m_frame.get());
            av_frame_unref(m_frame.get());
            if (!ok) {
                m_finished = true;
                return false;
            }
            if (m_skipUntilMs >= 0) {
                if (frameStartMs < 0 || frameStartMs >= m_skipUntilMs) {
                    m_skipUntilMs = -1;
                } else {
                    const auto early = std::size_t((m_skipUntilMs - frameStartMs) * kSampleRate /
                                                   1000 * kBytesPerFrame);
                    if (early < m_pending.size()) {
                        m_pendingPos = early;
                        m_skipUntilMs = -1;
                    } else {
                        m_pending.clear();
                        m_pendingPos = 0;
                    }
                }
            }
            if (m_pendingPos < m_pending.size()) return true;
            continue;
        }
        if (rc == AVERROR_EOF) {
            // Whatever the resampler still holds (its filter delay) ends the stream.
            if (m_swr) convert(nullptr);
            m_finished = true;
            return !m_pending.empty();
        }
        if (rc != AVERROR(EAGAIN)) {
            m_error = ffmpeg::errorText(rc);
            m_finished = true;
            return false;
        }
        if (m_demuxDone) {
            // The decoder was flushed and still says EAGAIN: nothing more will come.
            m_finished = true;
            return false;
        }
        rc = av_read_frame(m_format.get(), m_packet.get());
        if (rc < 0) {
            m_demuxDone = true;
            avcodec_send_packet(m_codec.get(), nullptr);
            continue;
        }
        if (m_packet->stream_index == m_stream) {
            rc = avcodec_send_packet(m_codec.get(), m_packet.get());
            // A damaged packet (say, the cut-off end of a killed recording) is skipped.
            if (rc < 0 && rc != AVERROR(EAGAIN)) m_error = ffmpeg::errorText(rc);
        }
        av_packet_unref(m_packet.get());
    }
    return false;
}

bool PlaybackDecoder::convert(const AVFrame* frame) {
    if (!m_swr) {
        if (!frame) return true;
        AVChannelLayout inLayout{};
        if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame->ch_layout.nb_channels == 0)
            av_channel_layout_default(&inLayout, std::max(1, frame->ch_layout.nb_channels));
        else
            av_channel_layout_copy(&inLayout, &frame->ch_layout);
        AVChannelLayout outLayout{};
        av_channel_layout_default(&outLayout, kChannels);
        SwrContext* swr = nullptr;
        int rc = swr_alloc_set_opts2(&swr, &outLayout, AV_SAMPLE_FMT_S16, kSampleRate, &inLayout,
                                     AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&inLayout);
        m_swr.reset(swr);
        if (rc >= 0) rc = swr_init(swr);
        if (rc < 0) {
            m_error = QCoreApplication::translate("PlaybackDecoder", "cannot convert the audio: %1")
                          .arg(ffmpeg::errorText(rc));
            m_swr.reset();
            return false;
        }
    }
    const int inSamples = frame ? frame->nb_samples : 0;
    const int outCapacity = swr_get_out_samples(m_swr.get(), inSamples) + 32;
    const std::size_t start = m_pending.size();
    m_pending.resize(start + std::size_t(outCapacity) * kBytesPerFrame);
    auto* outPtr = reinterpret_cast<std::uint8_t*>(m_pending.data() + start);
    const int got = swr_convert(
        m_swr.get(), &outPtr, outCapacity,
        frame ? const_cast<const std::uint8_t**>(frame->extended_data) : nullptr, inSamples);
    if (got < 0) {
        m_pending.resize(start);
        m_error = QCoreApplication::translate("PlaybackDecoder", "cannot convert the audio: %1")
                      .arg(ffmpeg::errorText(got));
        return false;
    }
    m_pending.resize(start + std::size_t(got) * kBytesPerFrame);
    return true;
}

std::int64_t PlaybackDecoder::lengthMs() const {
    const AVFormatContext* fmt = m_format.get();
    if (!fmt) return -1;
    const AVStream* stream = fmt->streams[m_stream];
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        return av_rescale_q(stream->duration, stream->time_base, AVRational{1, 1000});
    if (fmt->duration != AV_NOPTS_VALUE && fmt->duration > 0)
        return av_rescale(fmt->duration, 1000, AV_TIME_BASE);
    // Raw audio has no length of its own: its size tells it.
    const formats::Format* format = formats::byExtension(QFileInfo(m_path).suffix());
    if (format && format->code == libZPlay::sfPCM)
        return QFileInfo(m_path).size() / kBytesPerFrame * 1000 / kSampleRate;
    return -1;
}

bool PlaybackDecoder::probeLength(const QString& path, std::int64_t* ms, QString* error) {
    const std::unique_ptr<PlaybackDecoder> d = open(path, error);
    if (!d) return false;
    *ms = d->lengthMs();
    if (*ms >= 0) return true;
    if (error)
        *error =
            QCoreApplication::translate("PlaybackDecoder", "the file does not tell its length");
    return false;
}
