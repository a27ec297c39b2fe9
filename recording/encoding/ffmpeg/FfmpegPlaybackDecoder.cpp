/*
 * Decodes an audio file, or a headerless raw recording through a named demuxer, into interleaved
 * 16-bit PCM at the program's rate and channel count for playback. open sets up the demuxer and
 * the decoder, then decodes a first block so that unplayable audio is refused at once. read hands
 * out bytes from m_pending and refills it with decodeMore, which alternates between taking frames
 * from the decoder and feeding it packets. Each decoded frame goes through convert, which builds
 * the resampler from the first frame's format. seekTo repositions the demuxer and flushes the
 * decoder, and m_skipUntilMs trims audio that starts before the target. A shared PlaybackClock
 * carries seek requests into read and receives the length and the count of played frames.
 */
#include "FfmpegUtil.h"
#include "PlaybackDecoder.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// PlaybackDecoder through FFmpeg's demuxers, decoders and resampler.
class FfmpegPlaybackDecoder final : public PlaybackDecoder {
public:
    // Returns null on failure and stores the reason in *error when `error` is not null. A non-null
    // rawDemuxer marks a headerless file.
    static std::unique_ptr<PlaybackDecoder> open(const QString& path, const char* rawDemuxer,
                                                 QString* error);

    std::int64_t read(char* out, std::int64_t maxBytes) override;
    std::int64_t lengthMs() const override;
    void setClock(std::shared_ptr<PlaybackClock> clock) override;
    bool seekTo(std::int64_t ms) override;
    // True only once the decoder and resampler are drained and every pending byte has been handed
    // out.
    bool atEnd() const override { return m_finished && m_pendingPos >= m_pending.size(); }
    QString errorString() const override { return m_error; }
    QString path() const override { return m_path; }

private:
    bool decodeMore();
    bool convert(const AVFrame* frame);

    QString m_path;
    QString m_error;
    bool m_raw = false;
    ffmpeg::InputContextPtr m_format;
    ffmpeg::CodecContextPtr m_codec;
    ffmpeg::SwrPtr m_swr;
    ffmpeg::PacketPtr m_packet;
    ffmpeg::FramePtr m_frame;
    int m_stream = -1;
    bool m_demuxDone = false;     // no more packets; the decoder has been sent its flush
    bool m_finished = false;      // decoder and resampler fully drained
    std::vector<char> m_pending;  // converted audio not yet handed out
    // Bytes of m_pending already handed out. read clears the vector once this reaches its end.
    std::size_t m_pendingPos = 0;
    std::shared_ptr<PlaybackClock> m_clock;
    std::int64_t m_skipUntilMs = -1;  // after a jump: decoded audio before this place is dropped
};

std::unique_ptr<PlaybackDecoder> FfmpegPlaybackDecoder::open(const QString& path,
                                                             const char* rawDemuxer,
                                                             QString* error) {
    // On each early return, `d` is destroyed and its smart pointers free whatever FFmpeg objects
    // were already made.
    auto failWith = [&](const QString& why) -> std::unique_ptr<PlaybackDecoder> {
        if (error) *error = why;
        return nullptr;
    };
    std::unique_ptr<FfmpegPlaybackDecoder> d(new FfmpegPlaybackDecoder);
    d->m_path = path;
    d->m_raw = rawDemuxer != nullptr;

    // Raw recordings carry no header: read them in the format they were recorded in.
    const AVInputFormat* forced = nullptr;
    AVDictionary* rawOptions = nullptr;
    if (rawDemuxer) {
        // An unknown name gives null, and avformat_open_input then probes the file's format
        // itself.
        forced = av_find_input_format(rawDemuxer);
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
    // avformat_open_input consumes the options it recognises and may replace the dictionary.
    // Ownership is handed across and taken back, so whatever is left over is freed by `options`.
    AVDictionary* opts = options.release();
    int rc = avformat_open_input(&fmt, native.constData(), forced, &opts);
    options.reset(opts);
    if (rc < 0) return failWith(ffmpeg::errorText(rc));
    // On failure avformat_open_input frees the context itself, so m_format takes it only after
    // success.
    d->m_format.reset(fmt);

    rc = avformat_find_stream_info(fmt, nullptr);
    if (rc < 0) return failWith(ffmpeg::errorText(rc));

    const AVCodec* codec = nullptr;
    // A non-negative result is the index of the chosen audio stream.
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
    // A missing channel count or rate would leave convert nothing to build the resampler from.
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

// exchange(-1) takes a pending seek request exactly once. A request made while this call runs is
// handled at the next read.
std::int64_t FfmpegPlaybackDecoder::read(char* out, std::int64_t maxBytes) {
    if (m_clock) {
        const std::int64_t jump = m_clock->seekToMs.exchange(-1);
        if (jump >= 0) seekTo(jump);
    }
    // maxBytes is cut to a whole number of frames, so no frame is split between calls and the
    // playedFrames count stays exact.
    maxBytes -= maxBytes % kBytesPerFrame;
    std::int64_t done = 0;
    while (done < maxBytes) {
        if (m_pendingPos >= m_pending.size()) {
            m_pending.clear();
            m_pendingPos = 0;
            // At the end of the stream decodeMore may still have put the resampler's last output
            // into m_pending. The loop stops only when nothing is pending, so a call can return
            // fewer bytes than asked, or 0.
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

void FfmpegPlaybackDecoder::setClock(std::shared_ptr<PlaybackClock> clock) {
    m_clock = std::move(clock);
    // The length is published as soon as a clock is attached.
    if (m_clock) m_clock->lengthMs.store(lengthMs());
}

bool FfmpegPlaybackDecoder::seekTo(std::int64_t ms) {
    const std::int64_t length = lengthMs();
    // The target is clamped to 0..length when the length is known, and to at least 0 when it is
    // not: -500 becomes 0.
    if (length >= 0) ms = std::min(ms, length);
    ms = std::max<std::int64_t>(ms, 0);
    const AVStream* stream = m_format->streams[m_stream];
    const std::int64_t ts = av_rescale_q(ms, AVRational{1, 1000}, stream->time_base);
    const int rc = av_seek_frame(m_format.get(), m_stream, ts, AVSEEK_FLAG_BACKWARD);
    // On failure nothing else changes: decoding goes on from where it was.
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
    // The clock is set to the target (ms × kSampleRate / 1000) rather than to wherever the
    // container landed, because the audio before the target is dropped.
    if (m_clock) m_clock->playedFrames.store(ms * kSampleRate / 1000);
    return true;
}

// Decodes until at least one frame has been converted into m_pending, or the end is reached.
// Returns false when nothing more will come.
bool FfmpegPlaybackDecoder::decodeMore() {
    // The decoder is always asked for a frame first. A packet is read only when the decoder
    // answers EAGAIN.
    while (!m_finished) {
        int rc = avcodec_receive_frame(m_codec.get(), m_frame.get());
        if (rc == 0) {
            std::int64_t frameStartMs = -1;
            // The start time is taken before the frame is unreferenced below, and only while audio
            // is being skipped.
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
            // Example: with a target of 10000 ms and a frame starting at 9000 ms, `early` is 1000
            // ms worth of output bytes. A block shorter than that is dropped whole and skipping
            // goes on with the next frame; a longer one is read from that offset. A frame with no
            // timestamp, or one at or after the target, ends the skipping.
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
            // The resampler may keep a whole frame's input buffered and give nothing back yet.
            // Then the loop goes on decoding.
            if (m_pendingPos < m_pending.size()) return true;
            continue;
        }
        if (rc == AVERROR_EOF) {
            // Whatever the resampler still holds (its filter delay) ends the stream.
            if (m_swr) convert(nullptr);
            m_finished = true;
            // True when that drain, or an earlier frame, left bytes to hand out.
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
        // Any read error, including the end of the file, ends the packets. A null packet flushes
        // the decoder, and the next passes collect its last frames until it answers EOF.
        if (rc < 0) {
            m_demuxDone = true;
            avcodec_send_packet(m_codec.get(), nullptr);
            continue;
        }
        // Packets of other streams are dropped.
        if (m_packet->stream_index == m_stream) {
            rc = avcodec_send_packet(m_codec.get(), m_packet.get());
            // A damaged packet (say, the cut-off end of a killed recording) is skipped.
            if (rc < 0 && rc != AVERROR(EAGAIN)) m_error = ffmpeg::errorText(rc);
        }
        av_packet_unref(m_packet.get());
    }
    return false;
}

// Appends converted audio to m_pending. A null frame drains the resampler, and the resampler is
// built from the first real frame's layout, format and rate.
bool FfmpegPlaybackDecoder::convert(const AVFrame* frame) {
    if (!m_swr) {
        if (!frame) return true;
        AVChannelLayout inLayout{};
        // A layout with unspecified order or no channel count is replaced by the default layout
        // for that many channels, with at least one channel.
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
        // m_swr takes the context before rc is checked, so it is also freed when set-up fails. A
        // null context is stored as null.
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
    // The capacity is swr's upper bound for this input plus 32 frames of room.
    const int outCapacity = swr_get_out_samples(m_swr.get(), inSamples) + 32;
    const std::size_t start = m_pending.size();
    // The vector grows by the capacity and shrinks to what was produced. Bytes already pending,
    // before `start`, are kept.
    m_pending.resize(start + std::size_t(outCapacity) * kBytesPerFrame);
    auto* outPtr = reinterpret_cast<std::uint8_t*>(m_pending.data() + start);
    const int got = swr_convert(
        m_swr.get(), &outPtr, outCapacity,
        frame ? const_cast<const std::uint8_t**>(frame->extended_data) : nullptr, inSamples);
    // On failure the pending audio is restored to its size before the call.
    if (got < 0) {
        m_pending.resize(start);
        m_error = QCoreApplication::translate("PlaybackDecoder", "cannot convert the audio: %1")
                      .arg(ffmpeg::errorText(got));
        return false;
    }
    m_pending.resize(start + std::size_t(got) * kBytesPerFrame);
    return true;
}

// Sources are tried in order: the stream's duration in its own time base, then the container's
// duration in AV_TIME_BASE units (microseconds), then the size of a raw file. -1 means the length
// is unknown.
std::int64_t FfmpegPlaybackDecoder::lengthMs() const {
    const AVFormatContext* fmt = m_format.get();
    if (!fmt) return -1;
    // A decoder that exists has passed open, so m_stream names a valid stream whenever m_format is
    // set.
    const AVStream* stream = fmt->streams[m_stream];
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        return av_rescale_q(stream->duration, stream->time_base, AVRational{1, 1000});
    if (fmt->duration != AV_NOPTS_VALUE && fmt->duration > 0)
        return av_rescale(fmt->duration, 1000, AV_TIME_BASE);
    // Raw audio has no length of its own: its size tells it.
    if (m_raw) return QFileInfo(m_path).size() / kBytesPerFrame * 1000 / kSampleRate;
    return -1;
}

}  // namespace

std::unique_ptr<PlaybackDecoder> openFfmpegDecoder(const QString& path, const char* rawDemuxer,
                                                   QString* why) {
    return FfmpegPlaybackDecoder::open(path, rawDemuxer, why);
}
