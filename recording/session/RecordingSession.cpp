#include "RecordingSession.h"

#include "AudioFileWriter.h"
#include "OwnedThread.h"
#include "RecordingFormats.h"
#include "SessionLogging.h"

#include <QFile>
#include <QTimer>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr std::int64_t kNsPerMs = 1000000;

std::int64_t nowNs() {
    return captureClockNs();
}

// The widest frame the capture callback can carry over between two calls.
constexpr int kMaxFrameBytes = 64;

// What a gap the capture source reports is filled with.
constexpr std::array<char, 4096> kSilence{};

}  // namespace

// The capture callback's side of the session, on the capture thread. It copies whole frames into
// the ring and measures peaks; it never locks, allocates, logs or touches the disk. A call that
// ends inside a frame leaves the rest of that frame for the next call.
class CaptureFeed {
public:
    explicit CaptureFeed(RecordingSession* session)
        : m_session(session),
          m_ring(*session->m_ring),
          m_frameBytes(std::size_t(session->m_format.bytesPerFrame())),
          m_channels(std::max(1, session->m_format.channelCount())),
          m_bytesPerSample(std::max(1, session->m_format.bytesPerSample())),
          m_framesPerUpdate(std::max(1, session->m_format.sampleRate() / 20)),
          m_rate(std::max(1, session->m_format.sampleRate())) {}

    // `data` null: `len` bytes of silence.
    void feed(const char* data, std::size_t len) {
        const std::int64_t now = nowNs();
        m_session->m_lastDataNs.store(now, std::memory_order_relaxed);
        countAgainstClock(len, now);
        if (data) {
            feedBytes(data, len);
            return;
        }
        while (len > 0) {
            const std::size_t n = std::min(len, kSilence.size());
            feedBytes(kSilence.data(), n);
            len -= n;
        }
    }

    // Whether `len` more bytes fit into the ring now. Paused, everything fits: it is not kept.
    bool hasRoom(std::size_t len) const {
        if (m_session->m_paused.load(std::memory_order_relaxed)) return true;
        return m_ring.room() >= (m_carried + len) / m_frameBytes;
    }

private:
    // Every frame the system delivers counts, paused or not: the stream's time goes on.
    void countAgainstClock(std::size_t len, std::int64_t now) {
        m_bytesSeen += len;
        const std::int64_t frames = std::int64_t(m_bytesSeen / m_frameBytes) - m_framesSeen;
        m_framesSeen += frames;
        GapMeter& gaps = m_session->m_gaps;
        if (!m_clockStarted) {
            // From the first audio on: how long the stream took to start is no loss.
            m_clockStarted = true;
            gaps.begin(now - frames * 1000000000 / m_rate);
        }
        gaps.delivered(frames, now);
        m_session->m_lostFrames.store(gaps.lostFrames(), std::memory_order_relaxed);
    }

    void feedBytes(const char* data, std::size_t len) {
        const bool paused = m_session->m_paused.load(std::memory_order_relaxed);
        const char* at = data;
        std::size_t left = len;
        if (m_carried > 0) {
            const std::size_t take = std::min(left, m_frameBytes - m_carried);
            std::memcpy(m_carry.data() + m_carried, at, take);
            m_carried += take;
            at += take;
            left -= take;
            if (m_carried == m_frameBytes) {
                store(m_carry.data(), 1, paused);
                m_carried = 0;
            }
        }
        const std::size_t frames = left / m_frameBytes;
        store(at, frames, paused);
        const std::size_t rest = left - frames * m_frameBytes;
        std::memcpy(m_carry.data() + m_carried, at + frames * m_frameBytes, rest);
        m_carried += rest;
    }

    void store(const char* frames, std::size_t count, bool paused) {
        if (count == 0) return;
        if (!paused) {
            const std::size_t stored = m_ring.push(frames, count);
            m_session->m_pushedFrames.fetch_add(std::int64_t(stored), std::memory_order_relaxed);
            if (stored < count)
                m_session->m_droppedFrames.fetch_add(std::int64_t(count - stored),
                                                     std::memory_order_relaxed);
        }
        measure(frames, count, paused);
    }

    float sampleValue(const char* p) const {
        switch (m_session->m_format.sampleFormat()) {
            case QAudioFormat::Int16: {
                std::int16_t v;
                std::memcpy(&v, p, sizeof v);
                return std::abs(float(v)) / 32768.0f;
            }
            case QAudioFormat::Int32: {
                std::int32_t v;
                std::memcpy(&v, p, sizeof v);
                return float(std::abs(double(v)) / 2147483648.0);
            }
            case QAudioFormat::Float: {
                float v;
                std::memcpy(&v, p, sizeof v);
                return std::min(1.0f, std::abs(v));
            }
            case QAudioFormat::UInt8:
                return std::abs(float(static_cast<unsigned char>(*p)) - 128.0f) / 128.0f;
            default:
                return 0.0f;
        }
    }

    void measure(const char* data, std::size_t frames, bool paused) {
        for (std::size_t i = 0; i < frames; ++i) {
            const char* frame = data + i * m_frameBytes;
            const float left = sampleValue(frame);
            const float right = m_channels > 1 ? sampleValue(frame + m_bytesPerSample) : left;
            m_peak[0] = std::max(m_peak[0], left);
            m_peak[1] = std::max(m_peak[1], right);
            if (++m_frames >= m_framesPerUpdate) {
                // Nothing is being recorded while paused, so the meters fall to zero.
                if (m_session->m_publishPeak) {
                    m_session->m_publishPeak(0, paused ? 0.0f : m_peak[0]);
                    m_session->m_publishPeak(1, paused ? 0.0f : m_peak[1]);
                }
                m_peak[0] = m_peak[1] = 0.0f;
                m_frames = 0;
            }
        }
    }

    RecordingSession* m_session;
    FrameRing& m_ring;
    const std::size_t m_frameBytes;
    const int m_channels;
    const int m_bytesPerSample;
    const int m_framesPerUpdate;
    const std::int64_t m_rate;
    std::size_t m_bytesSeen = 0;
    std::int64_t m_framesSeen = 0;
    bool m_clockStarted = false;
    int m_frames = 0;
    float m_peak[2] = {0.0f, 0.0f};
    std::array<char, kMaxFrameBytes> m_carry{};
    std::size_t m_carried = 0;
};

RecordingSession::RecordingSession(Params& params)
    : m_id(params.id),
      m_deviceId(params.deviceId),
      m_format(params.format),
      m_path(params.path),
      m_fileFormat(params.fileFormat),
      m_deviceName(params.deviceName),
      m_rescueFolder(params.rescueFolder),
      m_noDataTimeoutMs(params.noDataTimeoutMs),
      m_makeWriter(std::move(params.makeWriter)),
      m_publishPeak(std::move(params.publishPeak)),
      m_deviceListed(std::move(params.deviceListed)),
      m_gaps(std::max(1, params.format.sampleRate()),
             std::int64_t(kGapThresholdMs) * std::max(1, params.format.sampleRate()) / 1000,
             std::int64_t(kGapSettleMs) * kNsPerMs) {
    const std::size_t frames =
        params.ringFrames > 0
            ? params.ringFrames
            : std::size_t(kDefaultRingSeconds) * std::size_t(std::max(1, m_format.sampleRate()));
    m_ring =
        std::make_unique<FrameRing>(std::size_t(std::max(1, m_format.bytesPerFrame())), frames);
    m_source = std::move(params.source);
}

std::unique_ptr<RecordingSession> RecordingSession::launch(Params params, QString* error) {
    auto refuse = [&](const QString& reason) -> std::unique_ptr<RecordingSession> {
        qCWarning(lcRecording).noquote() << "Recording did not start:" << reason;
        if (error) *error = reason;
        return nullptr;
    };
    const QString name = params.deviceName;
    if (!params.makeWriter) return refuse(QStringLiteral("No file to record into"));
    if (!params.source)
        return refuse(QStringLiteral("Cannot record from \"%1\": no capture source").arg(name));
    if (!params.format.isValid() || params.format.bytesPerFrame() > kMaxFrameBytes)
        return refuse(
            QStringLiteral("Cannot record from \"%1\": no usable audio format").arg(name));

    std::unique_ptr<RecordingSession> s(new RecordingSession(params));
    RecordingSession* raw = s.get();
    s->m_thread =
        std::make_unique<OwnedThread>(QStringLiteral("vospa-encoder"), QThread::HighPriority,
                                      [raw](OwnedThread& self) { raw->run(self); });
    if (s->m_deviceListed) {
        // Qt 6.4's PulseAudio backend updates its device list but never says so, and PulseAudio
        // quietly moves a stream whose source vanished onto another one: only looking at the
        // list tells that the chosen input has gone.
        s->m_devicePoll = new QTimer(s.get());
        s->m_devicePoll->setInterval(kDevicePollMs);
        connect(s->m_devicePoll, &QTimer::timeout, s.get(), &RecordingSession::checkDevice);
        s->m_devicePoll->start();
    }
    s->m_thread->launch();
    qCDebug(lcRecording) << "Recording" << s->m_path << "from" << name << "as"
                         << s->m_format.sampleRate() << "Hz" << s->m_format.channelCount()
                         << "channels," << s->m_ring->capacityFrames() << "frames of ring";
    return s;
}

RecordingSession::~RecordingSession() {
    requestFinish();
    if (m_thread) m_thread->end();
}

void RecordingSession::setPaused(bool paused) {
    m_paused.store(paused, std::memory_order_relaxed);
}

void RecordingSession::requestFinish() {
    if (m_devicePoll) m_devicePoll->stop();
    if (!m_stopRequested.exchange(true, std::memory_order_acq_rel))
        m_stopAtNs.store(nowNs(), std::memory_order_release);
}

RecordingOutcome RecordingSession::takeOutcome() {
    // Joining the thread is what makes everything it wrote visible here (to the thread checker
    // too); after finished() it has ended, so this does not wait.
    if (m_thread) m_thread->end();
    return m_outcome;
}

void RecordingSession::raiseFault(EngineErrorCode code, const QString& text) {
    if (m_fault.raise(code, text))
        qCWarning(lcRecording).noquote() << "Recording fault" << int(code) << text;
}

void RecordingSession::checkDevice() {
    if (!m_deviceListed || m_over.load(std::memory_order_acquire) || m_fault.code() != 0) return;
    if (m_deviceListed()) {
        // Everything delivered up to now came from this input.
        m_pushedWhenLastListed = m_pushedFrames.load(std::memory_order_relaxed);
        return;
    }
    qCDebug(lcRecording) << "Input" << m_deviceName << "is no longer listed; keeping the first"
                         << m_pushedWhenLastListed << "frames";
    m_keepFrames.store(m_pushedWhenLastListed, std::memory_order_relaxed);
    raiseFault(EngineErrorCode::DeviceLost,
               QStringLiteral("The input device \"%1\" was removed").arg(m_deviceName));
}

// ---- session thread ----

void RecordingSession::run(OwnedThread& thread) {
    // Nobody waits for this thread's start: started() and finished() tell.
    thread.reportStart();
    QString error;
    bool existed = false;
    m_writer = m_makeWriter(m_path, m_fileFormat, &error, &existed);
    if (!m_writer) {
        if (error.isEmpty()) error = QStringLiteral("Cannot create \"%1\"").arg(m_path);
        qCWarning(lcRecording).noquote() << "Recording did not start:" << error;
        m_outcome = describe(false, error, existed);
        emit finished(m_id);
        return;
    }
    if (!m_rescueFolder.isEmpty()) m_writer->setRescueFolder(m_rescueFolder);
    // The header goes to the storage device in the background while the capture starts.
    m_syncThread =
        std::make_unique<OwnedThread>(QStringLiteral("vospa-sync"), QThread::NormalPriority,
                                      [this](OwnedThread&) { syncMain(); });
    m_syncThread->setEndHook([this] {
        std::lock_guard lock(m_syncMutex);
        m_syncEnding = true;
        m_syncWake.notify_one();
    });
    m_syncThread->launch();
    requestSync();

    QString reason;
    bool capturing = false;
    if (!m_converter.setInputFormat(m_format, &reason)) {
        error = QStringLiteral("Cannot record from \"%1\": %2").arg(m_deviceName, reason);
    } else if (!m_stopRequested.load(std::memory_order_acquire)) {
        capturing = startCapture(&error);
    }
    if (!capturing) {
        // A start that failed, or a Stop before the capture ran: no file is left behind.
        m_syncThread->end();
        m_writer->finish();
        QFile::remove(m_path);
        if (!error.isEmpty())
            qCWarning(lcRecording).noquote() << "Recording did not start:" << error;
        m_over.store(true, std::memory_order_release);
        m_outcome = describe(false, error, false);
        emit finished(m_id);
        return;
    }
    emit started(m_id);

    encode();
    finishFile();
    emit finished(m_id);
}

bool RecordingSession::startCapture(QString* error) {
    m_clockStartNs = nowNs();
    m_wallStart = QDateTime::currentDateTime();
    m_lastDataNs.store(m_clockStartNs, std::memory_order_relaxed);
    m_feed = std::make_unique<CaptureFeed>(this);
    CaptureFeed* feed = m_feed.get();
    m_source->setRoomCheck([feed](std::size_t bytes) { return feed->hasRoom(bytes); });
    QString reason;
    const bool ok = m_source->start(
        m_deviceId, m_format,
        [feed](const char* data, std::size_t bytes) { feed->feed(data, bytes); },
        [this](const QString& why) {
            raiseFault(EngineErrorCode::DeviceLost,
                       QStringLiteral("Recording from \"%1\" ended: %2").arg(m_deviceName, why));
        },
        &reason);
    if (!ok) {
        m_source.reset();
        *error = QStringLiteral("Cannot record from \"%1\": %2").arg(m_deviceName, reason);
    }
    return ok;
}

void RecordingSession::requestSync() {
    std::lock_guard lock(m_syncMutex);
    if (m_syncWanted) return;
    m_syncWanted = true;
    m_syncWake.notify_one();
}

void RecordingSession::syncMain() {
    for (;;) {
        {
            std::unique_lock lock(m_syncMutex);
            m_syncWake.wait(lock, [this] { return m_syncWanted || m_syncEnding; });
            // The file's last sync is finish()'s, right after this thread ends.
            if (m_syncEnding) return;
            m_syncWanted = false;
        }
        // A failure is kept by the writer: the encoder's next write or flush reports it.
        m_writer->syncToStorage();
    }
}

void RecordingSession::encode() {
    AudioFileWriter& writer = *m_writer;
    FrameRing& ring = *m_ring;
    // About 100 ms per pass.
    const std::size_t chunkFrames = std::size_t(std::max(441, m_format.sampleRate() / 10));
    std::vector<char> chunk(ring.frameBytes() * chunkFrames);
    std::int64_t lastFlushNs = nowNs();
    std::int64_t lastPassNs = lastFlushNs;
    // Silence is measured from here: moved on when this thread itself was held up (the whole
    // program stopped), so the capture gets the chance to deliver what came meanwhile.
    std::int64_t silentSinceNs = lastFlushNs;
    std::int64_t droppedSeen = 0;
    std::int64_t lostSeen = 0;
    bool dropping = false;

    auto writeFailed = [&] {
        raiseFault(EngineErrorCode::WriteFailed,
                   QStringLiteral("Writing \"%1\" failed: %2").arg(m_path, writer.errorString()));
    };
    // Logged here rather than in the capture callback, which must never block.
    auto noteTrouble = [&] {
        const std::int64_t dropped = m_droppedFrames.load(std::memory_order_relaxed);
        if (dropped != droppedSeen) {
            if (!dropping)
                qCWarning(lcRecording)
                    << "Recording to" << m_path << "fell behind: captured audio is being dropped";
            dropping = true;
            droppedSeen = dropped;
        } else if (dropping && ring.available() < ring.capacityFrames() / 2) {
            dropping = false;
            qCDebug(lcRecording) << "Recording caught up;" << dropped << "frames dropped so far";
        }
        const std::int64_t lost = m_lostFrames.load(std::memory_order_relaxed);
        if (lost != lostSeen) {
            qCWarning(lcRecording).noquote()
                << QStringLiteral(
                       "%1 s of audio never arrived for %2 (the program, the sound "
                       "server or the machine could not keep up for a while)")
                       .arg(double(lost - lostSeen) / std::max(1, m_format.sampleRate()), 0, 'f', 1)
                       .arg(m_path);
            lostSeen = lost;
        }
    };

    bool gathered = false;
    for (;;) {
        if (m_stopRequested.load(std::memory_order_acquire)) break;
        if (m_fault.code() != 0) {
            m_endedByItself = true;
            break;
        }

        const std::int64_t now = nowNs();
        if (now - lastPassNs > std::int64_t(1000) * kNsPerMs) silentSinceNs = now;
        lastPassNs = now;

        const std::size_t available = ring.available();
        if (available < chunkFrames && !gathered) {
            if (available == 0 && m_noDataTimeoutMs > 0) {
                const std::int64_t since =
                    std::max(silentSinceNs, m_lastDataNs.load(std::memory_order_relaxed));
                if (now - since > std::int64_t(m_noDataTimeoutMs) * kNsPerMs) {
                    raiseFault(EngineErrorCode::DeviceLost,
                               QStringLiteral("The input device \"%1\" stopped delivering audio")
                                   .arg(m_deviceName));
                    m_endedByItself = true;
                    break;
                }
            }
            // Less than a pass's worth: let it gather once instead of waking for every piece
            // the capture delivers.
            std::this_thread::sleep_for(std::chrono::milliseconds(kGatherMs));
            gathered = true;
            continue;
        }
        gathered = false;
        if (available > 0 && !encodeFrom(ring, chunk, chunkFrames, available)) {
            m_endedByItself = true;
            return;
        }
        noteTrouble();

        if (nowNs() - lastFlushNs >= std::int64_t(kFlushIntervalMs) * kNsPerMs) {
            lastFlushNs = nowNs();
            // Hand the file to the system (a crash of the program loses nothing written so far)
            // and ask for the storage sync in the background (a power cut loses little).
            if (!writer.flush()) {
                writeFailed();
                m_endedByItself = true;
                return;
            }
            requestSync();
        }
    }
    noteTrouble();
}

bool RecordingSession::encodeFrom(FrameRing& ring, std::vector<char>& chunk,
                                  std::size_t chunkFrames, std::size_t available) {
    const std::int64_t keep = m_keepFrames.load(std::memory_order_relaxed);
    if (m_fault.code() != 0) {
        // The limit was stored before the fault was raised, so it is current here.
        available = std::size_t(
            std::min<std::int64_t>(std::int64_t(available), keep - std::min(keep, m_consumed)));
        if (available == 0) return true;
    }
    const std::size_t n = ring.pop(chunk.data(), std::min(available, chunkFrames));
    m_consumed += std::int64_t(n);
    const std::int16_t* out = nullptr;
    std::int64_t frames = 0;
    if (!m_converter.convert(chunk.data(), std::int64_t(n), &out, &frames)) {
        raiseFault(EngineErrorCode::WriteFailed,
                   QStringLiteral("Converting the input audio failed"));
        return false;
    }
    if (frames > 0 && !m_writer->write(out, frames)) {
        raiseFault(
            EngineErrorCode::WriteFailed,
            QStringLiteral("Writing \"%1\" failed: %2").arg(m_path, m_writer->errorString()));
        return false;
    }
    return true;
}

void RecordingSession::finishFile() {
    m_over.store(true, std::memory_order_release);
    if (m_devicePoll) {
        // Owned and stopped by the owner's thread; nothing more to check from here on.
    }
    // Capture first: once it has stopped, everything it delivered is in the ring, and the gap
    // count is final.
    m_source->stop();
    const std::int64_t stopAt = m_stopRequested.load(std::memory_order_acquire)
                                    ? m_stopAtNs.load(std::memory_order_acquire)
                                    : nowNs();
    m_gaps.end(std::max(stopAt, m_clockStartNs));

    // Everything captured goes into the file, unless writing has failed.
    if (m_fault.code() != int(EngineErrorCode::WriteFailed)) {
        FrameRing& ring = *m_ring;
        const std::size_t chunkFrames = std::size_t(std::max(441, m_format.sampleRate() / 10));
        std::vector<char> chunk(ring.frameBytes() * chunkFrames);
        for (std::size_t available = ring.available(); available > 0;
             available = ring.available()) {
            const std::int64_t before = m_consumed;
            if (!encodeFrom(ring, chunk, chunkFrames, available)) break;
            if (m_consumed == before) break;  // the rest is past a lost input's end
        }
    }
    if (m_fault.code() != int(EngineErrorCode::WriteFailed)) {
        const std::int16_t* out = nullptr;
        std::int64_t frames = 0;
        if (m_converter.drain(&out, &frames) && frames > 0 && !m_writer->write(out, frames))
            raiseFault(
                EngineErrorCode::WriteFailed,
                QStringLiteral("Writing \"%1\" failed: %2").arg(m_path, m_writer->errorString()));
    }
    if (m_syncThread) m_syncThread->end();
    // Finish whatever happened: after a failure the file keeps as much as could be written.
    if (!m_writer->finish()) {
        m_finishError =
            QStringLiteral("Finishing \"%1\" failed: %2").arg(m_path, m_writer->errorString());
        qCWarning(lcRecording).noquote() << m_finishError;
    }
    const std::int64_t dropped = m_droppedFrames.load(std::memory_order_relaxed);
    if (dropped > 0)
        qCWarning(lcRecording) << "Recording to" << m_path << "dropped" << dropped
                               << "captured frames in all";
    m_outcome = describe(true, QString(), false);
}

RecordingOutcome RecordingSession::describe(bool started, const QString& startError,
                                            bool fileExisted) {
    RecordingOutcome out;
    out.started = started;
    out.fileExisted = fileExisted;
    out.path = m_path;
    if (!started) {
        out.error = startError;
        return out;
    }
    const int rate = std::max(1, m_format.sampleRate());
    out.path = m_writer->finalPath();
    out.rescued = m_writer->rescued();
    out.framesWritten = m_writer->framesWritten();
    out.framesDropped = m_droppedFrames.load(std::memory_order_relaxed);
    out.framesLost = m_gaps.lostFrames();
    for (int i = 0; i < std::min(m_gaps.gapCount(), GapMeter::kMaxGaps); ++i) {
        const GapMeter::Gap& g = m_gaps.gap(i);
        out.lost.append({m_wallStart.addMSecs((g.atNs - m_clockStartNs) / kNsPerMs), g.frames});
    }
    const FaultRecord::Fault fault = m_fault.get();
    if (fault && m_endedByItself) {
        out.endCode = fault.code;
        out.endReason = fault.text;
    }
    QStringList why;
    if (fault) why << fault.text;
    if (!m_finishError.isEmpty() && m_finishError != fault.text) why << m_finishError;
    if (out.framesDropped > 0)
        why << QStringLiteral(
                   "%1 s of captured audio were dropped because the recording fell behind")
                   .arg(double(out.framesDropped) / rate, 0, 'f', 1);
    if (out.framesLost > 0)
        why << QStringLiteral("%1 s of audio never arrived from the input")
                   .arg(double(out.framesLost) / rate, 0, 'f', 1);
    out.error = why.join(QStringLiteral("; "));
    if (out.rescued) qCWarning(lcRecording) << "Recording was rescued to" << out.path;
    qCDebug(lcRecording) << "Recording" << out.path << "finished:" << out.framesWritten
                         << "frames written," << out.framesDropped << "dropped," << out.framesLost
                         << "never arrived";
    return out;
}
