#include "FfmpegAudioWriter.h"

#include "WavHeader.h"

#include <QDir>
#include <QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cerrno>
#include <cstring>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <io.h>
#endif

namespace {

struct FormatContextDeleter {
    void operator()(AVFormatContext* c) const { avformat_free_context(c); }
};
struct CodecContextDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct SwrDeleter {
    void operator()(SwrContext* c) const { swr_free(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct AvioDeleter {
    void operator()(AVIOContext* c) const {
        // The context may have replaced the buffer we gave it; free whatever it holds now.
        av_freep(&c->buffer);
        avio_context_free(&c);
    }
};

using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextDeleter>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using SwrPtr = std::unique_ptr<SwrContext, SwrDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using AvioPtr = std::unique_ptr<AVIOContext, AvioDeleter>;

#if LIBAVFORMAT_VERSION_MAJOR >= 61
using AvioWriteBuffer = const std::uint8_t*;
#else
using AvioWriteBuffer = std::uint8_t*;
#endif

QString avErrorText(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

// How each recording format is produced. A null encoder means the samples go to the muxer as
// they are (16-bit little-endian PCM is already the input layout).
struct EncodingSettings {
    libZPlay::TStreamFormat code;
    const char* muxer;
    const char* encoder;
    AVCodecID codecId;
    std::int64_t bitRate;
    int compressionLevel;
};

constexpr EncodingSettings kFormats[] = {
    {libZPlay::sfMp3, "mp3", "libmp3lame", AV_CODEC_ID_MP3, 192000, -1},
    {libZPlay::sfOgg, "ogg", "libvorbis", AV_CODEC_ID_VORBIS, 160000, -1},
    {libZPlay::sfWav, "wav", nullptr, AV_CODEC_ID_PCM_S16LE, 0, -1},
    {libZPlay::sfPCM, "s16le", nullptr, AV_CODEC_ID_PCM_S16LE, 0, -1},
    {libZPlay::sfFLAC, "flac", "flac", AV_CODEC_ID_FLAC, 0, 5},
    {libZPlay::sfAacADTS, "adts", "aac", AV_CODEC_ID_AAC, 192000, -1},
};

const EncodingSettings* findFormat(libZPlay::TStreamFormat code) {
    for (const EncodingSettings& f : kFormats) {
        if (f.code == code) return &f;
    }
    return nullptr;
}

// The sample format the encoder is fed: input-identical first, then the cheapest conversion.
AVSampleFormat pickSampleFormat(const AVCodec* codec) {
    if (!codec->sample_fmts) return AV_SAMPLE_FMT_S16;
    for (AVSampleFormat wanted : {AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_S16P, AV_SAMPLE_FMT_FLTP,
                                  AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_S32P, AV_SAMPLE_FMT_S32}) {
        for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f) {
            if (*f == wanted) return wanted;
        }
    }
    return codec->sample_fmts[0];
}

// The output file, opened by us rather than by FFmpeg's file protocol: we know whether we
// created it (so a failed start can remove it), keep the system's error text, and can sync it.
class OutputFile {
public:
    bool open(const QString& path, QString* error) {
        m_file.setFileName(path);
        const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered;
        m_createdByUs = m_file.open(mode | QIODevice::NewOnly);
        if (!m_createdByUs && !(m_file.exists() && m_file.open(mode | QIODevice::Truncate))) {
            *error = m_file.errorString();
            return false;
        }
        constexpr int kBufferSize = 64 * 1024;
        auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
        if (!buffer) {
            *error = QStringLiteral("Out of memory");
            return false;
        }
        m_avio.reset(
            avio_alloc_context(buffer, kBufferSize, 1, this, nullptr, &writePacket, &seek));
        if (!m_avio) {
            av_free(buffer);
            *error = QStringLiteral("Out of memory");
            return false;
        }
        return true;
    }

    AVIOContext* avio() const { return m_avio.get(); }

    // Why the last write or seek failed, in the system's words.
    QString ioError() const { return m_ioError; }

    // Asks the system to put what it holds of the file on the storage device, so that a power
    // cut loses at most what came after the last call.
    bool syncToStorage() {
        if (!m_file.isOpen()) return true;
#if defined(Q_OS_UNIX)
        if (::fdatasync(m_file.handle()) != 0 && errno != EINVAL && errno != EROFS) {
            m_ioError = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
#elif defined(Q_OS_WIN)
        if (::_commit(m_file.handle()) != 0) {
            m_ioError = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
#endif
        return true;
    }

    void close() {
        m_avio.reset();
        m_file.close();
    }

    // Closes and, if this writer created the file, removes it. A file that was there before is
    // not ours to delete (it may not even be a regular file).
    void discard() {
        close();
        if (m_createdByUs) QFile::remove(m_file.fileName());
    }

private:
    static int writePacket(void* opaque, AvioWriteBuffer buf, int size) {
        auto* self = static_cast<OutputFile*>(opaque);
        const auto* data = reinterpret_cast<const char*>(buf);
        // A short write (the disk filled up mid-way) reports no error; the retry tells why.
        for (qint64 done = 0; done < size;) {
            const qint64 n = self->m_file.write(data + done, size - done);
            if (n <= 0) {
                self->m_ioError = self->m_file.errorString();
                return AVERROR(EIO);
            }
            done += n;
        }
        return size;
    }

    static std::int64_t seek(void* opaque, std::int64_t offset, int whence) {
        auto* self = static_cast<OutputFile*>(opaque);
        QFile& f = self->m_file;
        if (whence == AVSEEK_SIZE) return f.size();
        std::int64_t target = offset;
        switch (whence & ~AVSEEK_FORCE) {
            case SEEK_SET:
                break;
            case SEEK_CUR:
                target += f.pos();
                break;
            case SEEK_END:
                target += f.size();
                break;
            default:
                return AVERROR(EINVAL);
        }
        if (target < 0 || !f.seek(target)) {
            self->m_ioError = f.errorString();
            return AVERROR(EIO);
        }
        return target;
    }

    QFile m_file;
    bool m_createdByUs = false;
    AvioPtr m_avio;
    QString m_ioError;
};

class FfmpegAudioWriter final : public AudioFileWriter {
public:
    explicit FfmpegAudioWriter(const QString& path) : m_path(path) {}

    ~FfmpegAudioWriter() override {
        if (m_headerWritten) finish();
    }

    bool start(const EncodingSettings& settings, QString* error);
    // Frees the muxer first: it writes through the file that is then closed and removed.
    void discard() {
        m_headerWritten = false;
        m_fmt.reset();
        m_out.discard();
    }

    bool write(const std::int16_t* interleaved, std::int64_t frames) override;
    bool flushToDisk() override;
    bool finish() override;

    QString errorString() const override { return m_error; }
    std::int64_t framesWritten() const override { return m_framesWritten; }

private:
    bool startEncoder(const EncodingSettings& settings, QString* error);
    bool writePcm(const std::int16_t* interleaved, std::int64_t frames);
    bool sendFrame(AVFrame* frame);
    bool drainPackets();
    bool updateWavSizes();
    bool checkIo(int rc);
    bool fail(const QString& text);
    QString shownPath() const { return QDir::toNativeSeparators(m_path); }

    QString m_path;
    // Declared first so that it is destroyed last: the muxer below writes through it.
    OutputFile m_out;
    FormatContextPtr m_fmt;
    CodecContextPtr m_enc;
    SwrPtr m_swr;
    FramePtr m_frame;
    PacketPtr m_pkt;
    AVStream* m_stream = nullptr;

    int m_frameSize = 0;       // samples per channel the encoder takes per frame
    int m_filled = 0;          // samples per channel already in m_frame
    int m_bytesPerSample = 0;  // of the encoder's sample format, per channel
    bool m_planar = false;
    bool m_smallLastFrame = false;
    std::int64_t m_nextPts = 0;
    std::int64_t m_framesWritten = 0;
    std::int64_t m_wavDataOffset = -1;  // where the PCM data of a wav file starts

    bool m_headerWritten = false;
    bool m_failed = false;
    bool m_finished = false;
    bool m_finishResult = false;
    QString m_error;
};

bool FfmpegAudioWriter::start(const EncodingSettings& settings, QString* error) {
    QString why;
    if (!m_out.open(m_path, &why)) {
        *error = QStringLiteral("Cannot create the file %1: %2").arg(shownPath(), why);
        return false;
    }

    AVFormatContext* raw = nullptr;
    int rc = avformat_alloc_output_context2(&raw, nullptr, settings.muxer, nullptr);
    if (rc < 0 || !raw) {
        *error = QStringLiteral("The %1 muxer is not available: %2")
                     .arg(QLatin1String(settings.muxer), avErrorText(rc));
        return false;
    }
    m_fmt.reset(raw);
    m_fmt->pb = m_out.avio();
    m_fmt->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Packets stay in the write buffer until flushToDisk(); one write per second, not per packet.
    m_fmt->flush_packets = 0;
    // Without the encoder tag the wav header is the canonical 44 bytes that repairWavHeader()
    // and simple players understand.
    if (settings.code == libZPlay::sfWav) m_fmt->flags |= AVFMT_FLAG_BITEXACT;

    m_stream = avformat_new_stream(m_fmt.get(), nullptr);
    m_pkt.reset(av_packet_alloc());
    if (!m_stream || !m_pkt) {
        *error = QStringLiteral("Out of memory");
        return false;
    }
    m_stream->time_base = AVRational{1, kSampleRate};

    if (settings.encoder) {
        if (!startEncoder(settings, error)) return false;
    } else {
        AVCodecParameters* par = m_stream->codecpar;
        par->codec_type = AVMEDIA_TYPE_AUDIO;
        par->codec_id = settings.codecId;
        par->format = AV_SAMPLE_FMT_S16;
        par->sample_rate = kSampleRate;
        av_channel_layout_default(&par->ch_layout, kChannels);
        par->bits_per_coded_sample = 16;
        par->block_align = kChannels * 2;
        par->bit_rate = std::int64_t(kSampleRate) * kChannels * 16;
    }

    rc = avformat_write_header(m_fmt.get(), nullptr);
    if (rc < 0) {
        const QString io = m_out.ioError();
        *error = QStringLiteral("Cannot write to the file %1: %2")
                     .arg(shownPath(), io.isEmpty() ? avErrorText(rc) : io);
        return false;
    }
    m_headerWritten = true;
    if (settings.code == libZPlay::sfWav) m_wavDataOffset = avio_tell(m_fmt->pb);
    // The header is on disk before the first second of audio: a file cut even then is readable.
    if (!flushToDisk()) {
        *error = m_error;
        m_finished = true;  // nothing more to finish; the caller discards the file
        return false;
    }
    return true;
}

bool FfmpegAudioWriter::startEncoder(const EncodingSettings& settings, QString* error) {
    const AVCodec* codec = avcodec_find_encoder_by_name(settings.encoder);
    if (!codec) codec = avcodec_find_encoder(settings.codecId);
    if (!codec) {
        *error = QStringLiteral("The %1 encoder is not available in this FFmpeg build")
                     .arg(QLatin1String(settings.encoder));
        return false;
    }
    m_enc.reset(avcodec_alloc_context3(codec));
    if (!m_enc) {
        *error = QStringLiteral("Out of memory");
        return false;
    }
    m_enc->sample_fmt = pickSampleFormat(codec);
    m_enc->sample_rate = kSampleRate;
    av_channel_layout_default(&m_enc->ch_layout, kChannels);
    m_enc->time_base = AVRational{1, kSampleRate};
    if (settings.bitRate > 0) m_enc->bit_rate = settings.bitRate;
    if (settings.compressionLevel >= 0) m_enc->compression_level = settings.compressionLevel;
    if (m_fmt->oformat->flags & AVFMT_GLOBALHEADER) m_enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    int rc = avcodec_open2(m_enc.get(), codec, nullptr);
    if (rc < 0) {
        *error = QStringLiteral("Cannot start the %1 encoder: %2")
                     .arg(QLatin1String(codec->name), avErrorText(rc));
        return false;
    }
    if ((rc = avcodec_parameters_from_context(m_stream->codecpar, m_enc.get())) < 0) {
        *error = QStringLiteral("Cannot set up the %1 stream: %2")
                     .arg(QLatin1String(codec->name), avErrorText(rc));
        return false;
    }

    const bool variable = codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE;
    m_frameSize = (variable || m_enc->frame_size <= 0) ? 1024 : m_enc->frame_size;
    m_smallLastFrame = variable || (codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME);
    m_planar = av_sample_fmt_is_planar(m_enc->sample_fmt);
    m_bytesPerSample = av_get_bytes_per_sample(m_enc->sample_fmt);

    m_frame.reset(av_frame_alloc());
    if (!m_frame) {
        *error = QStringLiteral("Out of memory");
        return false;
    }
    m_frame->format = m_enc->sample_fmt;
    m_frame->sample_rate = kSampleRate;
    m_frame->nb_samples = m_frameSize;
    av_channel_layout_copy(&m_frame->ch_layout, &m_enc->ch_layout);
    if ((rc = av_frame_get_buffer(m_frame.get(), 0)) < 0) {
        *error = QStringLiteral("Cannot allocate an audio frame: %1").arg(avErrorText(rc));
        return false;
    }

    // 16-bit interleaved input needs no converter when the encoder takes exactly that.
    if (m_enc->sample_fmt != AV_SAMPLE_FMT_S16) {
        SwrContext* swr = nullptr;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        rc = swr_alloc_set_opts2(&swr, &m_enc->ch_layout, m_enc->sample_fmt, kSampleRate, &stereo,
                                 AV_SAMPLE_FMT_S16, kSampleRate, 0, nullptr);
        m_swr.reset(swr);
        if (rc < 0 || (rc = swr_init(m_swr.get())) < 0) {
            *error = QStringLiteral("Cannot set up the sample converter: %1").arg(avErrorText(rc));
            return false;
        }
    }
    return true;
}

bool FfmpegAudioWriter::fail(const QString& text) {
    if (!m_failed) {
        m_failed = true;
        m_error = text;
    }
    return false;
}

// Muxer and file errors both end up here; the file's own error text is the most useful one.
bool FfmpegAudioWriter::checkIo(int rc) {
    if (rc >= 0 && m_fmt->pb->error >= 0) return true;
    if (rc >= 0) rc = m_fmt->pb->error;
    const QString io = m_out.ioError();
    return fail(QStringLiteral("Cannot write to the file %1: %2")
                    .arg(shownPath(), io.isEmpty() ? avErrorText(rc) : io));
}

bool FfmpegAudioWriter::write(const std::int16_t* interleaved, std::int64_t frames) {
    if (m_failed) return false;
    if (m_finished) return fail(QStringLiteral("The file %1 is already closed").arg(shownPath()));
    if (frames <= 0) return true;
    if (!m_enc) return writePcm(interleaved, frames);

    const std::int64_t total = frames;
    while (frames > 0) {
        // The encoder may still hold the previous frame's buffer; this only copies if it does.
        if (m_filled == 0 && av_frame_make_writable(m_frame.get()) < 0) {
            return fail(QStringLiteral("Out of memory"));
        }
        const int n = int(std::min<std::int64_t>(frames, m_frameSize - m_filled));
        if (m_swr) {
            std::uint8_t* out[AV_NUM_DATA_POINTERS];
            const int planes = m_planar ? kChannels : 1;
            const int offset = m_filled * m_bytesPerSample * (m_planar ? 1 : kChannels);
            for (int c = 0; c < planes; ++c) out[c] = m_frame->extended_data[c] + offset;
            const auto* in = reinterpret_cast<const std::uint8_t*>(interleaved);
            const int got = swr_convert(m_swr.get(), out, n, &in, n);
            if (got != n) {
                return fail(QStringLiteral("Sample conversion failed: %1")
                                .arg(avErrorText(got < 0 ? got : AVERROR_BUG)));
            }
        } else {
            std::memcpy(m_frame->data[0] + std::size_t(m_filled) * kChannels * 2, interleaved,
                        std::size_t(n) * kChannels * 2);
        }
        m_filled += n;
        interleaved += std::size_t(n) * kChannels;
        frames -= n;
        if (m_filled == m_frameSize && !sendFrame(m_frame.get())) return false;
    }
    m_framesWritten += total;
    return true;
}

bool FfmpegAudioWriter::writePcm(const std::int16_t* interleaved, std::int64_t frames) {
    // The muxer copies into its write buffer, so the packet can point at the caller's samples.
    constexpr std::int64_t kMaxPacketFrames = 1 << 20;
    while (frames > 0) {
        const std::int64_t n = std::min(frames, kMaxPacketFrames);
        AVPacket* pkt = m_pkt.get();
        pkt->data = reinterpret_cast<std::uint8_t*>(const_cast<std::int16_t*>(interleaved));
        pkt->size = int(n * kChannels * 2);
        pkt->pts = pkt->dts = m_framesWritten;
        pkt->duration = n;
        pkt->stream_index = m_stream->index;
        const int rc = av_write_frame(m_fmt.get(), pkt);
        av_packet_unref(pkt);
        if (!checkIo(rc)) return false;
        m_framesWritten += n;
        interleaved += n * kChannels;
        frames -= n;
    }
    return true;
}

bool FfmpegAudioWriter::sendFrame(AVFrame* frame) {
    if (frame) {
        frame->nb_samples = m_filled;
        frame->pts = m_nextPts;
        m_nextPts += m_filled;
        m_filled = 0;
    }
    const int rc = avcodec_send_frame(m_enc.get(), frame);
    if (rc < 0) return fail(QStringLiteral("The encoder failed: %1").arg(avErrorText(rc)));
    return drainPackets();
}

bool FfmpegAudioWriter::drainPackets() {
    AVPacket* pkt = m_pkt.get();
    int rc;
    while ((rc = avcodec_receive_packet(m_enc.get(), pkt)) >= 0) {
        av_packet_rescale_ts(pkt, m_enc->time_base, m_stream->time_base);
        pkt->stream_index = m_stream->index;
        rc = av_write_frame(m_fmt.get(), pkt);
        av_packet_unref(pkt);
        if (!checkIo(rc)) return false;
    }
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
    return fail(QStringLiteral("The encoder failed: %1").arg(avErrorText(rc)));
}

// Keeps a wav file's sizes true to what is on disk, so a recording cut off by a crash or a power
// loss still plays in readers that trust the header.
bool FfmpegAudioWriter::updateWavSizes() {
    AVIOContext* pb = m_fmt->pb;
    const std::int64_t end = avio_tell(pb);
    if (end < m_wavDataOffset) return true;
    const std::int64_t data = std::min<std::int64_t>(end - m_wavDataOffset, 0xFFFFFFFFu);
    const std::int64_t riff = std::min<std::int64_t>(end - 8, 0xFFFFFFFFu);
    if (avio_seek(pb, wavheader::kRiffSizeOffset, SEEK_SET) < 0) return checkIo(AVERROR(EIO));
    avio_wl32(pb, std::uint32_t(riff));
    if (avio_seek(pb, m_wavDataOffset - 4, SEEK_SET) < 0) return checkIo(AVERROR(EIO));
    avio_wl32(pb, std::uint32_t(data));
    if (avio_seek(pb, end, SEEK_SET) < 0) return checkIo(AVERROR(EIO));
    return checkIo(0);
}

bool FfmpegAudioWriter::flushToDisk() {
    if (m_failed) return false;
    if (m_finished) return true;
    // Muxers that collect packets (ogg pages) hand out what they hold.
    if (!checkIo(av_write_frame(m_fmt.get(), nullptr))) return false;
    if (m_wavDataOffset >= 0 && !updateWavSizes()) return false;
    avio_flush(m_fmt->pb);
    if (!checkIo(0)) return false;
    if (!m_out.syncToStorage()) {
        return fail(
            QStringLiteral("Cannot write to the file %1: %2").arg(shownPath(), m_out.ioError()));
    }
    return true;
}

bool FfmpegAudioWriter::finish() {
    if (m_finished) return m_finishResult;
    m_finished = true;
    if (m_enc && !m_failed) {
        if (m_filled > 0) {
            // Encoders that insist on whole frames get the last one padded with silence.
            if (!m_smallLastFrame) {
                const int planes = m_planar ? kChannels : 1;
                const int offset = m_filled * m_bytesPerSample * (m_planar ? 1 : kChannels);
                std::uint8_t* at[AV_NUM_DATA_POINTERS];
                for (int c = 0; c < planes; ++c) at[c] = m_frame->extended_data[c] + offset;
                av_samples_set_silence(at, 0, m_frameSize - m_filled, kChannels, m_enc->sample_fmt);
                m_filled = m_frameSize;
            }
            sendFrame(m_frame.get());
        }
        if (!m_failed) sendFrame(nullptr);
    }
    if (m_headerWritten) {
        // Written even after a failure: it may still fit, and it frees the muxer's state.
        const int rc = av_write_trailer(m_fmt.get());
        m_headerWritten = false;
        if (!m_failed) checkIo(rc);
    }
    if (!m_failed && !m_out.syncToStorage()) {
        fail(QStringLiteral("Cannot write to the file %1: %2").arg(shownPath(), m_out.ioError()));
    }
    m_fmt.reset();
    m_out.close();
    m_finishResult = !m_failed;
    return m_finishResult;
}

}  // namespace

std::unique_ptr<AudioFileWriter> createFfmpegAudioWriter(const QString& path,
                                                         libZPlay::TStreamFormat format,
                                                         QString* error) {
    QString dummy;
    QString& why = error ? *error : dummy;
    const EncodingSettings* settings = findFormat(format);
    if (!settings) {
        why = QStringLiteral("Unknown recording format code %1").arg(int(format));
        return nullptr;
    }
    if (path.isEmpty()) {
        why = QStringLiteral("No output file name was given");
        return nullptr;
    }
    auto writer = std::make_unique<FfmpegAudioWriter>(path);
    if (!writer->start(*settings, &why)) {
        writer->discard();
        return nullptr;
    }
    why.clear();
    return writer;
}
