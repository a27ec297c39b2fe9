#include "RecordingSession.h"

#include "AudioFileWriter.h"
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

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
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
          m_framesPerUpdate(std::max(1, session->m_format.sampleRate() / 20)) {}

    // `data` null: `len` bytes of silence.
    void feed(const char* data, std::size_t len) {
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

private:
    void feedBytes(const char* data, std::size_t len) {
        m_session->m_lastDataMs.store(nowMs(), std::memory_order_relaxed);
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
      m_deviceName(params.deviceName),
      m_writer(std::move(params.writer)),
      m_publishPeak(std::move(params.publishPeak)),
      m_deviceListed(std::move(params.deviceListed)) {
    const std::size_t frames =
        params.ringFrames > 0
            ? params.ringFrames
            : std::size_t(kDefaultRingSeconds) * std::size_t(std::max(1, m_format.sampleRate()));
    m_ring =
        std::make_unique<FrameRing>(std::size_t(std::max(1, m_format.bytesPerFrame())), frames);
}

std::unique_ptr<RecordingSession> RecordingSession::start(Params params, QString* error) {
    auto fail = [&](const QString& reason) -> std::unique_ptr<RecordingSession> {
        if (params.writer) {
            params.writer->finish();
            params.writer.reset();
            QFile::remove(params.path);
        }
        qCWarning(lcRecording) << "Recording did not start:" << reason;
        if (error) *error = reason;
        return nullptr;
    };
    if (!params.writer) return fail(QStringLiteral("No file to record into"));
    const QString name = params.deviceName;
    if (!params.source)
        return fail(QStringLiteral("Cannot record from \"%1\": no capture source").arg(name));
    if (!params.format.isValid() || params.format.bytesPerFrame() > kMaxFrameBytes)
        return fail(QStringLiteral("Cannot record from \"%1\": no usable audio format").arg(name));

    std::unique_ptr<RecordingSession> s(new RecordingSession(params));
    QString reason;
    if (!s->m_converter.setInputFormat(s->m_format, &reason)) {
        params.writer = std::move(s->m_writer);
        return fail(QStringLiteral("Cannot record from \"%1\": %2").arg(name, reason));
    }

    s->m_lastDataMs.store(nowMs());
    s->m_feed = std::make_unique<CaptureFeed>(s.get());
    s->m_source = std::move(params.source);
    RecordingSession* raw = s.get();
    CaptureFeed* feed = s->m_feed.get();
    const bool started = s->m_source->start(
        s->m_deviceId, s->m_format,
        [feed](const char* data, std::size_t bytes) { feed->feed(data, bytes); },
        [raw](const QString& why) {
            raw->raiseFault(
                EngineErrorCode::DeviceLost,
                QStringLiteral("Recording from \"%1\" ended: %2").arg(raw->m_deviceName, why));
        },
        &reason);
    if (!started) {
        s->m_source.reset();
        params.writer = std::move(s->m_writer);
        return fail(QStringLiteral("Cannot record from \"%1\": %2").arg(name, reason));
    }
    s->m_encoder = std::thread(&RecordingSession::encoderMain, s.get());

    if (s->m_deviceListed) {
        // Qt 6.4's PulseAudio backend updates its device list but never says so, and PulseAudio
        // quietly moves a stream whose source vanished onto another one: only looking at the
        // list tells that the chosen input has gone.
        s->m_devicePoll = new QTimer(s.get());
        s->m_devicePoll->setInterval(kDevicePollMs);
        connect(s->m_devicePoll, &QTimer::timeout, s.get(), &RecordingSession::checkDevice);
        s->m_devicePoll->start();
    }
    qCDebug(lcRecording) << "Recording" << s->m_path << "from" << name << "as"
                         << s->m_format.sampleRate() << "Hz" << s->m_format.channelCount()
                         << "channels," << s->m_ring->capacityFrames() << "frames of ring";
    return s;
}

RecordingSession::~RecordingSession() {
    finish();
}

void RecordingSession::setPaused(bool paused) {
    m_paused.store(paused, std::memory_order_relaxed);
}

void RecordingSession::raiseFault(EngineErrorCode code, const QString& text) {
    if (m_fault.raise(code, text))
        qCWarning(lcRecording).noquote() << "Recording fault" << int(code) << text;
}

void RecordingSession::checkDevice() {
    if (!m_deviceListed || m_outcome || m_fault.code() != 0) return;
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

void RecordingSession::stopCapture() {
    if (m_source) m_source->stop();
}

RecordingOutcome RecordingSession::finish() {
    if (m_outcome) return *m_outcome;
    if (m_devicePoll) m_devicePoll->stop();
    // Capture first: once it has stopped, everything it delivered is in the ring, and the
    // encoder drains all of it before it sees the stop request.
    stopCapture();
    m_stopRequested.store(true, std::memory_order_release);
    if (m_encoder.joinable()) m_encoder.join();

    RecordingOutcome out;
    const FaultRecord::Fault fault = m_fault.get();
    if (m_writer) {
        out.path = m_writer->finalPath();
        out.rescued = m_writer->rescued();
        out.framesWritten = m_writer->framesWritten();
    }
    out.framesDropped = m_droppedFrames.load(std::memory_order_relaxed);
    if (fault.code == int(EngineErrorCode::WriteFailed))
        m_writeError = fault.text;
    else if (!m_finishError.isEmpty())
        m_writeError = m_finishError;
    QStringList why;
    if (fault) why << fault.text;
    if (!m_finishError.isEmpty() && m_finishError != fault.text) why << m_finishError;
    if (out.framesDropped > 0)
        why << QStringLiteral(
                   "%1 s of captured audio were dropped because the recording fell "
                   "behind")
                   .arg(double(out.framesDropped) / std::max(1, m_format.sampleRate()), 0, 'f', 1);
    out.error = why.join(QStringLiteral("; "));
    if (out.rescued) qCWarning(lcRecording) << "Recording was rescued to" << out.path;
    qCDebug(lcRecording) << "Recording" << out.path << "finished:" << out.framesWritten
                         << "frames written," << out.framesDropped << "dropped";
    m_outcome = out;
    return out;
}

// ---- encoder thread ----

void RecordingSession::encoderMain() {
    AudioFileWriter& writer = *m_writer;
    FrameRing& ring = *m_ring;
    // About 100 ms per pass.
    const std::size_t chunkFrames = std::size_t(std::max(441, m_format.sampleRate() / 10));
    std::vector<char> chunk(ring.frameBytes() * chunkFrames);
    std::int64_t lastFlush = nowMs();
    std::int64_t consumed = 0;
    std::int64_t droppedSeen = 0;
    bool dropping = false;

    auto writeFailed = [&] {
        raiseFault(EngineErrorCode::WriteFailed,
                   QStringLiteral("Writing \"%1\" failed: %2").arg(m_path, writer.errorString()));
    };
    // Logged here rather than in the capture callback, which must never block.
    auto noteDrops = [&] {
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
    };

    bool gathered = false;
    for (;;) {
        // Read the stop request before the fill level: once capture has stopped, everything it
        // delivered is then visible in the ring.
        const bool stopping = m_stopRequested.load(std::memory_order_acquire);
        const int fault = m_fault.code();
        if (fault == int(EngineErrorCode::WriteFailed)) break;

        std::size_t available = ring.available();
        if (fault) {
            // The limit was stored before the fault was raised, so it is current here.
            const std::int64_t keep = m_keepFrames.load(std::memory_order_relaxed);
            available = std::size_t(
                std::min<std::int64_t>(std::int64_t(available), keep - std::min(keep, consumed)));
        }
        if (available < chunkFrames && !stopping && !fault && !gathered) {
            if (available == 0 &&
                nowMs() - m_lastDataMs.load(std::memory_order_relaxed) > kNoDataTimeoutMs) {
                raiseFault(EngineErrorCode::DeviceLost,
                           QStringLiteral("The input device \"%1\" stopped delivering audio")
                               .arg(m_deviceName));
                continue;
            }
            // Less than a pass's worth: let it gather once instead of waking for every piece
            // the capture delivers.
            std::this_thread::sleep_for(std::chrono::milliseconds(kGatherMs));
            gathered = true;
            continue;
        }
        gathered = false;
        if (available > 0) {
            const std::size_t n = ring.pop(chunk.data(), std::min(available, chunkFrames));
            consumed += std::int64_t(n);
            const std::int16_t* out = nullptr;
            std::int64_t frames = 0;
            if (!m_converter.convert(chunk.data(), std::int64_t(n), &out, &frames)) {
                raiseFault(EngineErrorCode::WriteFailed,
                           QStringLiteral("Converting the input audio failed"));
                break;
            }
            if (frames > 0 && !writer.write(out, frames)) {
                writeFailed();
                break;
            }
        } else if (stopping || fault) {
            break;
        }
        noteDrops();

        if (nowMs() - lastFlush >= kFlushIntervalMs) {
            lastFlush = nowMs();
            if (!writer.flushToDisk()) {
                writeFailed();
                break;
            }
        }
    }

    if (m_fault.code() != int(EngineErrorCode::WriteFailed)) {
        const std::int16_t* out = nullptr;
        std::int64_t frames = 0;
        if (m_converter.drain(&out, &frames) && frames > 0 && !writer.write(out, frames))
            writeFailed();
    }
    // Finish whatever happened: after a failure the file keeps as much as could be written.
    if (!writer.finish()) {
        m_finishError =
            QStringLiteral("Finishing \"%1\" failed: %2").arg(m_path, writer.errorString());
        qCWarning(lcRecording).noquote() << m_finishError;
    }
    const std::int64_t dropped = m_droppedFrames.load(std::memory_order_relaxed);
    if (dropped > 0)
        qCWarning(lcRecording) << "Recording to" << m_path << "dropped" << dropped
                               << "captured frames in all";

    if (!m_stopRequested.load(std::memory_order_acquire)) {
        // The recording ended by itself: tell the owner, on its own thread.
        emit endedByItself(m_id);
    }
}
