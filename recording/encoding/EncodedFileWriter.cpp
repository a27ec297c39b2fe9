#include "FfmpegAudioWriter.h"

#include "EncodingLogging.h"
#include "FfmpegUtil.h"
#include "FileSystemCalls.h"
#include "RecordingFormats.h"
#include "WavHeader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace {

#if LIBAVFORMAT_VERSION_MAJOR >= 61
using AvioWriteBuffer = const std::uint8_t*;
#else
using AvioWriteBuffer = std::uint8_t*;
#endif

using formats::kChannels;
using formats::kSampleRate;

QString systemError(int code = errno) {
    return QString::fromLocal8Bit(std::strerror(code));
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

// "name.ext" in `dir` when nothing is there yet, else the first free "name (n).ext".
QString freeNameIn(const QString& dir, const QString& fileName) {
    const QFileInfo info(fileName);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString candidate = QDir(dir).filePath(fileName);
    for (int n = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n) {
        candidate = QDir(dir).filePath(QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix));
    }
    return candidate;
}

// The output file, opened by us rather than by FFmpeg's file protocol: we create it ourselves
// (never over anything that is there), keep the system's error text, can sync it, cut it back
// after a failed write and copy it elsewhere when its folder vanished.
//
// The owner's thread makes every call but syncToStorage(), which may run on another thread: it
// uses the descriptor alone, never the QFile, and close() waits for it.
class OutputFile {
public:
    // *existed tells whether it failed because something is already at `path`.
    bool open(const QString& path, QString* error, bool* existed) {
        m_path = path;
        const QByteArray native = QFile::encodeName(path);
        // Exclusive: another copy of this program may be recording into the same folder under
        // the same name, and its take must not be cut off. Readable too: a file whose folder
        // vanished is copied out of this very handle.
        const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            const int code = errno;
            *existed = code == EEXIST;
            *error = code == EEXIST
                         ? QCoreApplication::translate(
                               "FfmpegAudioWriter", "a file or folder of that name already exists")
                         : systemError(code);
            return false;
        }
        if (!m_file.open(fd, QIODevice::ReadWrite | QIODevice::Unbuffered,
                         QFileDevice::AutoCloseHandle)) {
            *error = m_file.errorString();
            ::close(fd);
            QFile::remove(path);
            return false;
        }
        m_fd = fd;
        constexpr int kBufferSize = 64 * 1024;
        auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
        if (!buffer) {
            *error = QCoreApplication::translate("FfmpegAudioWriter", "Out of memory");
            return false;
        }
        m_avio.reset(
            avio_alloc_context(buffer, kBufferSize, 1, this, nullptr, &writePacket, &seek));
        if (!m_avio) {
            av_free(buffer);
            *error = QCoreApplication::translate("FfmpegAudioWriter", "Out of memory");
            return false;
        }
        return true;
    }

    AVIOContext* avio() const { return m_avio.get(); }
    bool isOpen() const { return m_file.isOpen(); }

    // Why the last write or seek failed, in the system's words.
    QString ioError() const { return m_ioError; }

    // How far the file holds what was handed to the system: everything the muxer wrote before
    // this offset is in the file, whatever failed afterwards.
    std::int64_t writtenEnd() const { return m_writtenEnd; }

    // Writes at `offset` without moving the position the muxer writes at.
    bool writeAt(std::int64_t offset, const QByteArray& bytes) {
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t n = ::pwrite(m_fd, bytes.constData() + done,
                                       std::size_t(bytes.size() - done), off_t(offset + done));
            if (n <= 0) {
                m_ioError = n < 0 ? systemError()
                                  : QCoreApplication::translate("FfmpegAudioWriter",
                                                                "No space left on device");
                return false;
            }
            done += n;
        }
        return true;
    }

    bool readAt(std::int64_t offset, QByteArray* out, qsizetype size) {
        out->resize(size);
        const ssize_t n = ::pread(m_fd, out->data(), std::size_t(size), off_t(offset));
        if (n < 0) {
            m_ioError = systemError();
            return false;
        }
        out->resize(n);
        return true;
    }

    // Giving back space always works, even on a full disk.
    bool truncate(std::int64_t size) {
        if (::ftruncate(m_fd, off_t(size)) != 0) {
            m_ioError = systemError();
            return false;
        }
        return true;
    }

    // Asks the system to put what it holds of the file on the storage device, so that a power
    // cut loses at most what came after the last call, and waits for that. Any thread; one sync
    // at a time. Returns 0, or the errno of the failure. Once the file is closed there is
    // nothing to sync.
    int syncToStorage() {
        std::lock_guard lock(m_syncMutex);
        if (m_fd < 0) return 0;
        if (fscalls::syncData(m_fd) == 0) return 0;
        const int code = errno;
        // Files that cannot be synced (on a read-only or special file system) have nothing to
        // lose by it.
        return code == EINVAL || code == EROFS ? 0 : code;
    }

    // Where the path the file was created at leads now; *error tells why a look-up failed.
    fscalls::PathLookup lookUpPath(int* error) const {
        return fscalls::lookUpOpenFile(m_fd, QFile::encodeName(m_path), error);
    }

    // Copies the whole file into a new file at `target` (never over an existing one).
    bool copyTo(const QString& target, QString* why) {
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            *why = out.errorString();
            return false;
        }
        std::vector<char> buffer(1 << 20);
        for (off_t at = 0;;) {
            const ssize_t n = ::pread(m_fd, buffer.data(), buffer.size(), at);
            if (n < 0) {
                *why = systemError();
                break;
            }
            if (n == 0) {
                if (out.flush() && ::fdatasync(out.handle()) == 0) return true;
                *why = out.error() != QFileDevice::NoError ? out.errorString() : systemError();
                break;
            }
            if (out.write(buffer.data(), n) != n) {
                *why = out.errorString();
                break;
            }
            at += n;
        }
        out.close();
        out.remove();
        return false;
    }

    // Waits for a sync under way on another thread: the descriptor it uses is closed here.
    void close() {
        std::lock_guard lock(m_syncMutex);
        m_avio.reset();
        m_file.close();
        m_fd = -1;
    }

    // Closes and removes the file this writer created.
    void discard() {
        const bool created = m_fd >= 0;
        close();
        if (created) QFile::remove(m_path);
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
            self->m_writtenEnd = std::max<std::int64_t>(self->m_writtenEnd, self->m_file.pos());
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

    QString m_path;
    QFile m_file;
    // The file's descriptor while it is open, else -1: what a sync on another thread uses. Set
    // by open() before any other thread knows the file, cleared by close() under m_syncMutex.
    int m_fd = -1;
    std::mutex m_syncMutex;
    std::int64_t m_writtenEnd = 0;
    ffmpeg::AvioPtr m_avio;
    QString m_ioError;
};

// The first cause of a writer's failure, recorded by the owner's thread or by a sync on another
// thread: the first one recorded is the one reported.
class FailureRecord {
public:
    // Records (and logs) `text` unless a cause is recorded already.
    void record(const QString& text) {
        {
            std::lock_guard lock(m_mutex);
            if (m_failed.load(std::memory_order_relaxed)) return;
            m_text = text;
            m_failed.store(true, std::memory_order_release);
        }
        qCWarning(lcEncoding).noquote() << text;
    }

    // Records `text` in place of any earlier cause, which it outweighs.
    void overrule(const QString& text) {
        {
            std::lock_guard lock(m_mutex);
            m_text = text;
            m_failed.store(true, std::memory_order_release);
        }
        qCWarning(lcEncoding).noquote() << text;
    }

    // Lock-free: the encoding path asks on every call.
    bool failed() const { return m_failed.load(std::memory_order_acquire); }

    QString text() const {
        std::lock_guard lock(m_mutex);
        return m_text;
    }

private:
    mutable std::mutex m_mutex;
    QString m_text;
    std::atomic<bool> m_failed{false};
};

class FfmpegAudioWriter final : public AudioFileWriter {
public:
    FfmpegAudioWriter(const QString& path, const formats::Format& format)
        : m_path(path), m_finalPath(path), m_format(format) {}

    ~FfmpegAudioWriter() override {
        if (m_headerWritten) finish();
    }

    // *fileExisted tells whether it failed because something is already at the path.
    bool start(QString* error, bool* fileExisted);
    // Frees the muxer first: it writes through the file that is then closed and removed.
    void discard() {
        m_headerWritten = false;
        m_fmt.reset();
        m_out.discard();
    }

    bool write(const std::int16_t* interleaved, std::int64_t frames) override;
    bool flush() override;
    bool syncToStorage() override;
    bool flushToDisk() override;
    bool finish() override;

    QString errorString() const override { return m_failure.text(); }
    std::int64_t framesWritten() const override { return m_framesWritten; }

    // True once a failure has been recorded (and logged).
    bool failed() const { return m_failure.failed(); }

    void setRescueFolder(const QString& folder) override { m_rescueFolder = folder; }
    QString finalPath() const override { return m_finalPath; }
    bool rescued() const override { return m_rescued; }

private:
    bool startEncoder(QString* error);
    bool readWavLayout(QString* error);
    bool writePcm(const std::int16_t* interleaved, std::int64_t frames);
    bool sendFrame(AVFrame* frame);
    bool drainPackets();
    bool writePacket(AVPacket* pkt);
    bool updateWavSizes(std::int64_t fileEnd);
    void noteWholeDataUpTo(std::int64_t end);
    std::int64_t lastIntactEnd();
    void cutBackAfterFailure();
    void rescueIfFolderVanished();
    bool checkIo(int rc);
    bool fail(const QString& text);
    // Any thread: the path never changes.
    QString shownPath() const { return QDir::toNativeSeparators(m_path); }
    bool isRaw() const { return m_format.encoder == nullptr; }

    const QString m_path;
    QString m_finalPath;
    QString m_rescueFolder;
    const formats::Format& m_format;
    // Declared first so that it is destroyed last: the muxer below writes through it.
    OutputFile m_out;
    ffmpeg::OutputContextPtr m_fmt;
    ffmpeg::CodecContextPtr m_enc;
    ffmpeg::SwrPtr m_swr;
    ffmpeg::FramePtr m_frame;
    ffmpeg::PacketPtr m_pkt;
    AVStream* m_stream = nullptr;

    int m_frameSize = 0;       // samples per channel the encoder takes per frame
    int m_filled = 0;          // samples per channel already in m_frame
    int m_bytesPerSample = 0;  // of the encoder's sample format, per channel
    bool m_planar = false;
    bool m_smallLastFrame = false;
    std::int64_t m_nextPts = 0;
    std::int64_t m_framesWritten = 0;

    // Where the audio starts: after the header (wav), at 0 (raw pcm); encoded formats ignore it.
    std::int64_t m_dataOffset = 0;
    std::optional<wavheader::Layout> m_wavLayout;
    bool m_wavIsRf64 = false;
    // Encoded formats can only be cut where a packet (or ogg page) ends: the last such end known
    // to be in the file, and the ends still on their way there.
    std::int64_t m_intactEnd = 0;
    std::deque<std::int64_t> m_pendingEnds;

    bool m_headerWritten = false;
    bool m_finished = false;
    bool m_finishResult = false;
    bool m_rescued = false;
    FailureRecord m_failure;
};

bool FfmpegAudioWriter::start(QString* error, bool* fileExisted) {
    QString why;
    if (!m_out.open(m_path, &why, fileExisted)) {
        *error = QCoreApplication::translate("FfmpegAudioWriter", "Cannot create the file %1: %2")
                     .arg(shownPath(), why);
        return false;
    }

    AVFormatContext* raw = nullptr;
    int rc = avformat_alloc_output_context2(&raw, nullptr, m_format.muxer, nullptr);
    if (rc < 0 || !raw) {
        *error =
            QCoreApplication::translate("FfmpegAudioWriter", "The %1 muxer is not available: %2")
                .arg(QLatin1String(m_format.muxer), ffmpeg::errorText(rc));
        return false;
    }
    m_fmt.reset(raw);
    m_fmt->pb = m_out.avio();
    m_fmt->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Packets stay in the write buffer until flushToDisk(); one write per second, not per packet.
    m_fmt->flush_packets = 0;

    AVDictionary* rawOptions = nullptr;
    if (m_format.code == libZPlay::sfWav) {
        // Without the encoder tag the header is exactly the one wavheader:: knows, and the JUNK
        // chunk keeps the place for a ds64 chunk should the recording pass 4 GiB.
        m_fmt->flags |= AVFMT_FLAG_BITEXACT;
        av_dict_set(&rawOptions, "rf64", "auto", 0);
    }
    ffmpeg::DictionaryPtr options(rawOptions);

    m_stream = avformat_new_stream(m_fmt.get(), nullptr);
    m_pkt.reset(av_packet_alloc());
    if (!m_stream || !m_pkt) {
        *error = QCoreApplication::translate("FfmpegAudioWriter", "Out of memory");
        return false;
    }
    m_stream->time_base = AVRational{1, kSampleRate};

    if (!isRaw()) {
        if (!startEncoder(error)) return false;
    } else {
        AVCodecParameters* par = m_stream->codecpar;
        par->codec_type = AVMEDIA_TYPE_AUDIO;
        par->codec_id = AVCodecID(m_format.codecId);
        par->format = AV_SAMPLE_FMT_S16;
        par->sample_rate = kSampleRate;
        av_channel_layout_default(&par->ch_layout, kChannels);
        par->bits_per_coded_sample = formats::kBytesPerSample * 8;
        par->block_align = formats::kBytesPerFrame;
        par->bit_rate = std::int64_t(kSampleRate) * formats::kBytesPerFrame * 8;
    }

    rawOptions = options.release();
    rc = avformat_write_header(m_fmt.get(), &rawOptions);
    options.reset(rawOptions);
    if (rc < 0) {
        const QString io = m_out.ioError();
        *error = QCoreApplication::translate("FfmpegAudioWriter", "Cannot write to the file %1: %2")
                     .arg(shownPath(), io.isEmpty() ? ffmpeg::errorText(rc) : io);
        return false;
    }
    m_headerWritten = true;
    avio_flush(m_fmt->pb);
    if (!checkIo(0)) {
        *error = m_failure.text();
        return false;
    }
    if (isRaw()) m_dataOffset = avio_tell(m_fmt->pb);
    if (m_format.code == libZPlay::sfWav && !readWavLayout(error)) {
        return false;
    }
    // The header is in the file before the first second of audio: a file cut even then is
    // readable. Its way to the storage device is the next sync's (the caller's, which may run on
    // another thread): a slow disk must not hold up the start of the capture.
    if (!flush()) {
        *error = m_failure.text();
        return false;
    }
    qCDebug(lcEncoding) << "Recording" << m_format.extension << "to" << shownPath();
    return true;
}

// The header the muxer wrote, read back so that the periodic size updates and crash recovery
// work from one description of it.
bool FfmpegAudioWriter::readWavLayout(QString* error) {
    QByteArray head;
    QString why;
    if (m_out.readAt(0, &head, wavheader::kMaxHeaderSize)) {
        m_wavLayout = wavheader::parse(head, &why);
    } else {
        why = m_out.ioError();
    }
    if (!m_wavLayout || m_wavLayout->dataOffset != m_dataOffset) {
        *error = QCoreApplication::translate("FfmpegAudioWriter",
                                             "The wav header written to %1 is not as expected: %2")
                     .arg(shownPath(), why.isEmpty() ? QCoreApplication::translate(
                                                           "FfmpegAudioWriter", "data offset")
                                                     : why);
        return false;
    }
    return true;
}

bool FfmpegAudioWriter::startEncoder(QString* error) {
    const AVCodec* codec = avcodec_find_encoder_by_name(m_format.encoder);
    if (!codec) codec = avcodec_find_encoder(AVCodecID(m_format.codecId));
    if (!codec) {
        *error = QCoreApplication::translate("FfmpegAudioWriter",
                                             "The %1 encoder is not available in this FFmpeg build")
                     .arg(QLatin1String(m_format.encoder));
        return false;
    }
    m_enc.reset(avcodec_alloc_context3(codec));
    if (!m_enc) {
        *error = QCoreApplication::translate("FfmpegAudioWriter", "Out of memory");
        return false;
    }
    m_enc->sample_fmt = pickSampleFormat(codec);
    m_enc->sample_rate = kSampleRate;
    av_channel_layout_default(&m_enc->ch_layout, kChannels);
    m_enc->time_base = AVRational{1, kSampleRate};
    if (m_format.bitRate > 0) m_enc->bit_rate = m_format.bitRate;
    if (m_format.compressionLevel >= 0) m_enc->compression_level = m_format.compressionLevel;
    if (m_fmt->oformat->flags & AVFMT_GLOBALHEADER) m_enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    int rc = avcodec_open2(m_enc.get(), codec, nullptr);
    if (rc < 0) {
        *error = QCoreApplication::translate("FfmpegAudioWriter", "Cannot start the %1 encoder: %2")
                     .arg(QLatin1String(codec->name), ffmpeg::errorText(rc));
        return false;
    }
    if ((rc = avcodec_parameters_from_context(m_stream->codecpar, m_enc.get())) < 0) {
        *error = QCoreApplication::translate("FfmpegAudioWriter", "Cannot set up the %1 stream: %2")
                     .arg(QLatin1String(codec->name), ffmpeg::errorText(rc));
        return false;
    }

    const bool variable = codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE;
    m_frameSize = (variable || m_enc->frame_size <= 0) ? 1024 : m_enc->frame_size;
    m_smallLastFrame = variable || (codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME);
    m_planar = av_sample_fmt_is_planar(m_enc->sample_fmt);
    m_bytesPerSample = av_get_bytes_per_sample(m_enc->sample_fmt);

    m_frame.reset(av_frame_alloc());
    if (!m_frame) {
        *error = QCoreApplication::translate("FfmpegAudioWriter", "Out of memory");
        return false;
    }
    m_frame->format = m_enc->sample_fmt;
    m_frame->sample_rate = kSampleRate;
    m_frame->nb_samples = m_frameSize;
    av_channel_layout_copy(&m_frame->ch_layout, &m_enc->ch_layout);
    if ((rc = av_frame_get_buffer(m_frame.get(), 0)) < 0) {
        *error =
            QCoreApplication::translate("FfmpegAudioWriter", "Cannot allocate an audio frame: %1")
                .arg(ffmpeg::errorText(rc));
        return false;
    }

    // 16-bit interleaved input needs no converter when the encoder takes exactly that.
    if (m_enc->sample_fmt != AV_SAMPLE_FMT_S16) {
        SwrContext* swr = nullptr;
        AVChannelLayout input{};
        av_channel_layout_default(&input, kChannels);
        rc = swr_alloc_set_opts2(&swr, &m_enc->ch_layout, m_enc->sample_fmt, kSampleRate, &input,
                                 AV_SAMPLE_FMT_S16, kSampleRate, 0, nullptr);
        m_swr.reset(swr);
        if (rc < 0 || (rc = swr_init(m_swr.get())) < 0) {
            *error = QCoreApplication::translate("FfmpegAudioWriter",
                                                 "Cannot set up the sample converter: %1")
                         .arg(ffmpeg::errorText(rc));
            return false;
        }
    }
    return true;
}

bool FfmpegAudioWriter::fail(const QString& text) {
    m_failure.record(text);
    return false;
}

// Muxer and file errors both end up here; the file's own error text is the most useful one.
bool FfmpegAudioWriter::checkIo(int rc) {
    if (rc >= 0 && m_fmt->pb->error >= 0) return true;
    if (rc >= 0) rc = m_fmt->pb->error;
    const QString io = m_out.ioError();
    return fail(QCoreApplication::translate("FfmpegAudioWriter", "Cannot write to the file %1: %2")
                    .arg(shownPath(), io.isEmpty() ? ffmpeg::errorText(rc) : io));
}

bool FfmpegAudioWriter::write(const std::int16_t* interleaved, std::int64_t frames) {
    if (m_failure.failed()) return false;
    if (m_finished)
        return fail(
            QCoreApplication::translate("FfmpegAudioWriter", "The file %1 is already closed")
                .arg(shownPath()));
    if (frames <= 0) return true;
    if (!m_enc) return writePcm(interleaved, frames);

    const std::int64_t total = frames;
    while (frames > 0) {
        // The encoder may still hold the previous frame's buffer; this only copies if it does.
        if (m_filled == 0 && av_frame_make_writable(m_frame.get()) < 0) {
            return fail(QCoreApplication::translate("FfmpegAudioWriter", "Out of memory"));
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
                return fail(
                    QCoreApplication::translate("FfmpegAudioWriter", "Sample conversion failed: %1")
                        .arg(ffmpeg::errorText(got < 0 ? got : AVERROR_BUG)));
            }
        } else {
            std::memcpy(m_frame->data[0] + std::size_t(m_filled) * formats::kBytesPerFrame,
                        interleaved, std::size_t(n) * formats::kBytesPerFrame);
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
        pkt->size = int(n * formats::kBytesPerFrame);
        pkt->pts = pkt->dts = m_framesWritten;
        pkt->duration = n;
        pkt->stream_index = m_stream->index;
        if (!writePacket(pkt)) return false;
        m_framesWritten += n;
        interleaved += n * kChannels;
        frames -= n;
    }
    return true;
}

bool FfmpegAudioWriter::writePacket(AVPacket* pkt) {
    const int rc = av_write_frame(m_fmt.get(), pkt);
    if (pkt) av_packet_unref(pkt);
    if (!checkIo(rc)) return false;
    if (!isRaw()) noteWholeDataUpTo(avio_tell(m_fmt->pb));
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
    if (rc < 0)
        return fail(QCoreApplication::translate("FfmpegAudioWriter", "The encoder failed: %1")
                        .arg(ffmpeg::errorText(rc)));
    return drainPackets();
}

bool FfmpegAudioWriter::drainPackets() {
    AVPacket* pkt = m_pkt.get();
    int rc;
    while ((rc = avcodec_receive_packet(m_enc.get(), pkt)) >= 0) {
        av_packet_rescale_ts(pkt, m_enc->time_base, m_stream->time_base);
        pkt->stream_index = m_stream->index;
        if (!writePacket(pkt)) return false;
    }
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
    return fail(QCoreApplication::translate("FfmpegAudioWriter", "The encoder failed: %1")
                    .arg(ffmpeg::errorText(rc)));
}

// The muxer has handed out whole packets (or ogg pages) up to `end`; once the file holds that
// much, it can be cut there and still decode cleanly.
void FfmpegAudioWriter::noteWholeDataUpTo(std::int64_t end) {
    if (m_pendingEnds.empty() || m_pendingEnds.back() < end) m_pendingEnds.push_back(end);
    lastIntactEnd();
}

// The longest start of the file that decodes to its end without errors.
std::int64_t FfmpegAudioWriter::lastIntactEnd() {
    const std::int64_t written = m_out.writtenEnd();
    if (isRaw()) {
        // Any whole frame is a clean end for headerless or wav PCM.
        const std::int64_t data = std::max<std::int64_t>(0, written - m_dataOffset);
        return m_dataOffset + data / formats::kBytesPerFrame * formats::kBytesPerFrame;
    }
    while (!m_pendingEnds.empty() && m_pendingEnds.front() <= written) {
        m_intactEnd = m_pendingEnds.front();
        m_pendingEnds.pop_front();
    }
    return m_intactEnd;
}

// Keeps a wav file's sizes true to what is on disk, so a recording cut off by a crash or a power
// loss still plays in readers that trust the header: plain RIFF sizes up to 4 GiB, RF64 beyond.
bool FfmpegAudioWriter::updateWavSizes(std::int64_t fileEnd) {
    if (!m_wavLayout) return true;
    const std::int64_t data = std::max<std::int64_t>(0, fileEnd - m_wavLayout->dataOffset);
    const bool rf64 = wavheader::needsRf64(*m_wavLayout, data);
    if (rf64 != m_wavIsRf64) {
        qCDebug(lcEncoding) << "The wav header of" << shownPath() << "is now"
                            << (rf64 ? "RF64" : "plain RIFF") << "at" << data << "bytes of audio";
        m_wavIsRf64 = rf64;
    }
    for (const wavheader::Patch& patch : wavheader::sizePatches(*m_wavLayout, data)) {
        if (!m_out.writeAt(patch.offset, patch.bytes)) {
            return fail(
                QCoreApplication::translate("FfmpegAudioWriter", "Cannot write to the file %1: %2")
                    .arg(shownPath(), m_out.ioError()));
        }
    }
    return true;
}

bool FfmpegAudioWriter::flush() {
    if (m_failure.failed()) return false;
    if (m_finished) return true;
    // Muxers that collect packets (ogg pages) hand out what they hold.
    if (!writePacket(nullptr)) return false;
    avio_flush(m_fmt->pb);
    if (!checkIo(0)) return false;
    const std::int64_t end = avio_tell(m_fmt->pb);
    if (!updateWavSizes(end)) return false;
    m_pendingEnds.clear();
    m_intactEnd = end;
    // A sync on another thread may have failed meanwhile.
    return !m_failure.failed();
}

// Runs on the owner's thread or on another one: touches nothing but the file's descriptor (under
// the file's own lock), the path and the failure record.
bool FfmpegAudioWriter::syncToStorage() {
    if (const int code = m_out.syncToStorage(); code != 0) {
        return fail(
            QCoreApplication::translate("FfmpegAudioWriter", "Cannot write to the file %1: %2")
                .arg(shownPath(), systemError(code)));
    }
    return !m_failure.failed();
}

bool FfmpegAudioWriter::flushToDisk() {
    return flush() && syncToStorage();
}

// After a failed write the file ends in whatever part of the muxer's buffer still fitted: cut it
// back to the last clean end and make a wav header count exactly what is left.
void FfmpegAudioWriter::cutBackAfterFailure() {
    const std::int64_t keep = std::max(lastIntactEnd(), m_dataOffset);
    qCWarning(lcEncoding).noquote()
        << QStringLiteral("Cutting %1 back to %2 bytes, where its last intact %3 ends")
               .arg(shownPath())
               .arg(keep)
               .arg(isRaw() ? QStringLiteral("frame") : QStringLiteral("packet"));
    if (!m_out.truncate(keep)) {
        qCWarning(lcEncoding).noquote()
            << "Cannot cut back" << shownPath() << ":" << m_out.ioError();
        return;
    }
    if (m_wavLayout && !updateWavSizes(keep)) {
        qCWarning(lcEncoding).noquote()
            << "Cannot correct the wav header of" << shownPath() << ":" << m_out.ioError();
    }
    if (const int code = m_out.syncToStorage(); code != 0) {
        qCWarning(lcEncoding).noquote()
            << "Cannot sync" << shownPath() << "after cutting it back:" << systemError(code);
    }
}

// The open file still holds every byte of a recording whose folder was deleted, renamed or
// unmounted: put a copy where the user will look for it.
void FfmpegAudioWriter::rescueIfFolderVanished() {
    int lookupError = 0;
    switch (m_out.lookUpPath(&lookupError)) {
        case fscalls::PathLookup::SameFile:
            return;
        case fscalls::PathLookup::Unknown:
            // A copy elsewhere would be a second take for the user to sort out, and a full copy
            // of it to wait for, on no evidence that the file moved.
            qCWarning(lcEncoding).noquote()
                << QStringLiteral(
                       "Cannot tell whether %1 is still where it was created (%2); "
                       "leaving it there")
                       .arg(shownPath(), systemError(lookupError));
            return;
        case fscalls::PathLookup::Gone:
            break;
    }
    const QFileInfo info(m_path);
    const QString fileName = info.fileName();
    qCWarning(lcEncoding).noquote()
        << QStringLiteral("%1 is no longer where it was created; rescuing it").arg(shownPath());

    struct Attempt {
        QString target;
        QString why;
    };
    std::vector<Attempt> attempts;
    const auto tryFolder = [&](const QString& folder) {
        Attempt attempt;
        if (!QDir().mkpath(folder)) {
            attempt.target = QDir::toNativeSeparators(folder);
            attempt.why =
                QCoreApplication::translate("FfmpegAudioWriter", "the folder cannot be made");
        } else {
            attempt.target = freeNameIn(folder, fileName);
            if (m_out.copyTo(attempt.target, &attempt.why)) {
                m_finalPath = attempt.target;
                m_rescued = true;
                qCWarning(lcEncoding).noquote() << QStringLiteral("Rescued the recording to %1")
                                                       .arg(QDir::toNativeSeparators(m_finalPath));
                return true;
            }
            attempt.target = QDir::toNativeSeparators(attempt.target);
        }
        qCDebug(lcEncoding) << "Cannot rescue to" << attempt.target << "-" << attempt.why;
        attempts.push_back(attempt);
        return false;
    };
    if (tryFolder(info.absolutePath())) return;
    if (!m_rescueFolder.isEmpty() && tryFolder(m_rescueFolder)) return;

    QStringList tried;
    for (const Attempt& a : attempts) tried << QStringLiteral("%1 (%2)").arg(a.target, a.why);
    if (m_rescueFolder.isEmpty())
        tried << QCoreApplication::translate("FfmpegAudioWriter", "no rescue folder was set");
    // Losing the whole recording is the cause to report, even after a write error.
    m_failure.overrule(
        QCoreApplication::translate("FfmpegAudioWriter",
                                    "The folder of %1 vanished while recording and the "
                                    "recording could not be saved elsewhere: %2")
            .arg(shownPath(), tried.join(QStringLiteral("; "))));
}

bool FfmpegAudioWriter::finish() {
    if (m_finished) return m_finishResult;
    m_finished = true;
    if (m_enc && !m_failure.failed()) {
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
        if (!m_failure.failed()) sendFrame(nullptr);
    }
    if (m_headerWritten) {
        // Written even after a failure: when the file's writes failed nothing more reaches it,
        // otherwise the trailer completes what was muxed. It also frees the muxer's state.
        const int rc = av_write_trailer(m_fmt.get());
        m_headerWritten = false;
        avio_flush(m_fmt->pb);
        const bool ioFailed = m_fmt->pb->error < 0;
        if (!m_failure.failed()) checkIo(rc);
        if (ioFailed) {
            cutBackAfterFailure();
        } else {
            // Our own sizes, also past 4 GiB, whatever the muxer's trailer made of them.
            updateWavSizes(m_out.writtenEnd());
        }
    }
    if (!m_failure.failed()) syncToStorage();
    rescueIfFolderVanished();
    m_fmt.reset();
    m_out.close();
    m_finishResult = !m_failure.failed();
    return m_finishResult;
}

}  // namespace

std::unique_ptr<AudioFileWriter> createFfmpegAudioWriter(const QString& path,
                                                         libZPlay::TStreamFormat format,
                                                         QString* error, bool* fileExisted) {
    QString dummy;
    QString& why = error ? *error : dummy;
    bool existedDummy = false;
    bool& existed = fileExisted ? *fileExisted : existedDummy;
    existed = false;
    const formats::Format* settings = formats::byCode(format);
    if (!settings) {
        why = QCoreApplication::translate("FfmpegAudioWriter", "Unknown recording format code %1")
                  .arg(int(format));
        return nullptr;
    }
    if (path.isEmpty()) {
        why = QCoreApplication::translate("FfmpegAudioWriter", "No output file name was given");
        return nullptr;
    }
    auto writer = std::make_unique<FfmpegAudioWriter>(path, *settings);
    if (!writer->start(&why, &existed)) {
        if (!writer->failed()) qCWarning(lcEncoding).noquote() << why;
        writer->discard();
        return nullptr;
    }
    why.clear();
    return writer;
}
