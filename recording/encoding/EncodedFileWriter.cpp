#include "EncodedFileWriter.h"

#include "EncodingLogging.h"
#include "FileSystemCalls.h"
#include "OutputFile.h"
#include "RecordingFormats.h"
#include "StreamEncoder.h"
#include "WavHeader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace {

QString systemError(int code = errno) {
    return QString::fromLocal8Bit(std::strerror(code));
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

class EncodedFileWriter final : public AudioFileWriter, private EncodedOutput {
public:
    EncodedFileWriter(const QString& path, const formats::Format& format,
                      std::unique_ptr<StreamEncoder> encoder)
        : m_path(path), m_finalPath(path), m_format(format), m_encoder(std::move(encoder)) {}

    ~EncodedFileWriter() override {
        if (m_started) finish();
    }

    // *fileExisted tells whether it failed because something is already at the path.
    bool start(QString* error, bool* fileExisted);
    void discard() {
        m_started = false;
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
    // What the encoder writes through.
    bool append(const void* data, std::size_t size) override {
        if (m_out.append(data, size)) return true;
        m_ioFailed = true;
        return false;
    }
    void markWholeUnits() override { noteWholeDataUpTo(m_out.size()); }
    std::int64_t size() const override { return m_out.size(); }
    bool writeAt(std::int64_t offset, const void* data, std::size_t size) override {
        if (m_out.writeAt(offset, data, size)) return true;
        m_ioFailed = true;
        return false;
    }

    bool readWavLayout(QString* error);
    bool handOut();
    bool updateWavSizes(std::int64_t fileEnd);
    void noteWholeDataUpTo(std::int64_t end);
    std::int64_t lastIntactEnd();
    void cutBackAfterFailure();
    void rescueIfFolderVanished();
    // Records why the encoder's last call failed: the file's words when the file refused the
    // bytes, else the encoder's.
    bool encoderFailed();
    bool fail(const QString& text);
    QString cannotWrite(const QString& why) const {
        return QCoreApplication::translate("AudioFileWriter", "Cannot write to the file %1: %2")
            .arg(shownPath(), why);
    }
    // Any thread: the path never changes.
    QString shownPath() const { return QDir::toNativeSeparators(m_path); }
    bool isPcm() const { return m_encoder->isPcm(); }
    // Where the audio starts: after the header (wav), at 0 (raw pcm); encoded formats ignore it.
    std::int64_t dataOffset() const { return m_encoder->dataOffset(); }

    const QString m_path;
    QString m_finalPath;
    QString m_rescueFolder;
    const formats::Format& m_format;
    OutputFile m_out;
    std::unique_ptr<StreamEncoder> m_encoder;
    std::int64_t m_framesWritten = 0;

    std::optional<wavheader::Layout> m_wavLayout;
    bool m_wavIsRf64 = false;
    // Encoded formats can only be cut where a packet (or ogg page) ends: the last such end known
    // to be in the file, and the ends still on their way there.
    std::int64_t m_intactEnd = 0;
    std::deque<std::int64_t> m_pendingEnds;

    bool m_started = false;
    bool m_ioFailed = false;
    bool m_finished = false;
    bool m_finishResult = false;
    bool m_rescued = false;
    FailureRecord m_failure;
};

bool EncodedFileWriter::start(QString* error, bool* fileExisted) {
    QString why;
    if (!m_out.open(m_path, &why, fileExisted)) {
        *error = QCoreApplication::translate("AudioFileWriter", "Cannot create the file %1: %2")
                     .arg(shownPath(), why);
        return false;
    }
    m_started = true;
    if (!m_encoder->start(*this)) {
        encoderFailed();
        *error = m_failure.text();
        return false;
    }
    // The header is in the file before the first second of audio: a file cut even then is
    // readable. Its way to the storage device is the next sync's (the caller's, which may run on
    // another thread): a slow disk must not hold up the start of the capture.
    if (!handOut()) {
        *error = m_failure.text();
        return false;
    }
    if (m_format.encoding == formats::Encoding::Wav && !readWavLayout(error)) return false;
    if (!flush()) {
        *error = m_failure.text();
        return false;
    }
    qCDebug(lcEncoding) << "Recording" << m_format.extension << "to" << shownPath();
    return true;
}

// The header as it is in the file, read back so that the periodic size updates and crash
// recovery work from one description of it.
bool EncodedFileWriter::readWavLayout(QString* error) {
    QByteArray head;
    QString why;
    if (m_out.readAt(0, &head, wavheader::kMaxHeaderSize)) {
        m_wavLayout = wavheader::parse(head, &why);
    } else {
        why = m_out.ioError();
    }
    if (!m_wavLayout || m_wavLayout->dataOffset != dataOffset()) {
        *error = QCoreApplication::translate("AudioFileWriter",
                                             "The wav header written to %1 is not as expected: %2")
                     .arg(shownPath(), why.isEmpty() ? QCoreApplication::translate(
                                                           "AudioFileWriter", "data offset")
                                                     : why);
        return false;
    }
    return true;
}

bool EncodedFileWriter::fail(const QString& text) {
    m_failure.record(text);
    return false;
}

bool EncodedFileWriter::encoderFailed() {
    if (m_ioFailed || m_encoder->errorString().isEmpty()) return fail(cannotWrite(m_out.ioError()));
    return fail(m_encoder->errorString());
}

bool EncodedFileWriter::write(const std::int16_t* interleaved, std::int64_t frames) {
    if (m_failure.failed()) return false;
    if (m_finished)
        return fail(QCoreApplication::translate("AudioFileWriter", "The file %1 is already closed")
                        .arg(shownPath()));
    if (frames <= 0) return true;
    if (!m_encoder->encode(interleaved, frames)) return encoderFailed();
    m_framesWritten += frames;
    return true;
}

// The encoder's held-back units and our buffer, handed to the system.
bool EncodedFileWriter::handOut() {
    if (!m_encoder->flush()) return encoderFailed();
    if (!m_out.flushBuffer()) {
        m_ioFailed = true;
        return fail(cannotWrite(m_out.ioError()));
    }
    return true;
}

// The encoder has handed out whole packets (or ogg pages) up to `end`; once the file holds that
// much, it can be cut there and still decode cleanly.
void EncodedFileWriter::noteWholeDataUpTo(std::int64_t end) {
    if (m_pendingEnds.empty() || m_pendingEnds.back() < end) m_pendingEnds.push_back(end);
    // Ends already in the file are passed now, so the list stays short.
    lastIntactEnd();
}

// The longest start of the file that decodes to its end without errors.
std::int64_t EncodedFileWriter::lastIntactEnd() {
    const std::int64_t written = m_out.writtenEnd();
    if (isPcm()) {
        // Any whole frame is a clean end for headerless or wav PCM.
        const std::int64_t data = std::max<std::int64_t>(0, written - dataOffset());
        return dataOffset() + data / formats::kBytesPerFrame * formats::kBytesPerFrame;
    }
    while (!m_pendingEnds.empty() && m_pendingEnds.front() <= written) {
        m_intactEnd = m_pendingEnds.front();
        m_pendingEnds.pop_front();
    }
    return m_intactEnd;
}

// Keeps a wav file's sizes true to what is on disk, so a recording cut off by a crash or a power
// loss still plays in readers that trust the header: plain RIFF sizes up to 4 GiB, RF64 beyond.
bool EncodedFileWriter::updateWavSizes(std::int64_t fileEnd) {
    if (!m_wavLayout) return true;
    const std::int64_t data = std::max<std::int64_t>(0, fileEnd - m_wavLayout->dataOffset);
    const bool rf64 = wavheader::needsRf64(*m_wavLayout, data);
    if (rf64 != m_wavIsRf64) {
        qCDebug(lcEncoding) << "The wav header of" << shownPath() << "is now"
                            << (rf64 ? "RF64" : "plain RIFF") << "at" << data << "bytes of audio";
        m_wavIsRf64 = rf64;
    }
    for (const wavheader::Patch& patch : wavheader::sizePatches(*m_wavLayout, data)) {
        if (!m_out.writeAt(patch.offset, patch.bytes.constData(), std::size_t(patch.bytes.size())))
            return fail(cannotWrite(m_out.ioError()));
    }
    return true;
}

bool EncodedFileWriter::flush() {
    if (m_failure.failed()) return false;
    if (m_finished) return true;
    if (!handOut()) return false;
    const std::int64_t end = m_out.writtenEnd();
    if (!updateWavSizes(end)) return false;
    lastIntactEnd();
    // A sync on another thread may have failed meanwhile.
    return !m_failure.failed();
}

// Runs on the owner's thread or on another one: touches nothing but the file's descriptor (under
// the file's own lock), the path and the failure record.
bool EncodedFileWriter::syncToStorage() {
    if (const int code = m_out.syncToStorage(); code != 0)
        return fail(cannotWrite(systemError(code)));
    return !m_failure.failed();
}

bool EncodedFileWriter::flushToDisk() {
    return flush() && syncToStorage();
}

void EncodedFileWriter::cutBackAfterFailure() {
    const std::int64_t keep = std::max(lastIntactEnd(), dataOffset());
    qCWarning(lcEncoding).noquote()
        << QStringLiteral("Cutting %1 back to %2 bytes, where its last intact %3 ends")
               .arg(shownPath())
               .arg(keep)
               .arg(isPcm() ? QStringLiteral("frame") : QStringLiteral("packet"));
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
void EncodedFileWriter::rescueIfFolderVanished() {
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
                QCoreApplication::translate("AudioFileWriter", "the folder cannot be made");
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
        tried << QCoreApplication::translate("AudioFileWriter", "no rescue folder was set");
    // Losing the whole recording is the cause to report, even after a write error.
    m_failure.overrule(
        QCoreApplication::translate("AudioFileWriter",
                                    "The folder of %1 vanished while recording and the "
                                    "recording could not be saved elsewhere: %2")
            .arg(shownPath(), tried.join(QStringLiteral("; "))));
}

bool EncodedFileWriter::finish() {
    if (m_finished) return m_finishResult;
    m_finished = true;
    if (m_started) {
        m_started = false;
        // Once the file refused bytes nothing more goes to it; otherwise the encoder's last
        // frames and its completed headers do, also after a failed sync.
        if (!m_ioFailed) {
            if (!m_encoder->finish()) {
                encoderFailed();
            } else if (!m_out.flushBuffer()) {
                m_ioFailed = true;
                fail(cannotWrite(m_out.ioError()));
            }
        }
        if (m_ioFailed) {
            cutBackAfterFailure();
        } else {
            updateWavSizes(m_out.writtenEnd());
        }
    }
    if (!m_failure.failed()) syncToStorage();
    rescueIfFolderVanished();
    m_out.close();
    m_finishResult = !m_failure.failed();
    return m_finishResult;
}

}  // namespace

std::unique_ptr<AudioFileWriter> createEncodedFileWriter(const QString& path,
                                                         libZPlay::TStreamFormat format,
                                                         QString* error, bool* fileExisted) {
    QString dummy;
    QString& why = error ? *error : dummy;
    bool existedDummy = false;
    bool& existed = fileExisted ? *fileExisted : existedDummy;
    existed = false;
    const formats::Format* settings = formats::byCode(format);
    if (!settings) {
        why = QCoreApplication::translate("AudioFileWriter", "Unknown recording format code %1")
                  .arg(int(format));
        return nullptr;
    }
    if (path.isEmpty()) {
        why = QCoreApplication::translate("AudioFileWriter", "No output file name was given");
        return nullptr;
    }
    auto writer = std::make_unique<EncodedFileWriter>(path, *settings, makeStreamEncoder(format));
    if (!writer->start(&why, &existed)) {
        if (!writer->failed()) qCWarning(lcEncoding).noquote() << why;
        writer->discard();
        return nullptr;
    }
    why.clear();
    return writer;
}
