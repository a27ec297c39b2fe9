#include "RecordingSession.h"

#include "AudioFileWriter.h"
#include "CaptureConverter.h"
#include "FrameRing.h"
#include "GapMeter.h"
#include "InputMixer.h"
#include "MixAlignment.h"
#include "OwnedThread.h"
#include "RecordingFormats.h"
#include "SessionLogging.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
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

// A mixed side's pieces arrive about every 50 ms: the time since its last one counts as
// delivered up to this much, so the size of its pieces does not show as a difference between
// the sides.
constexpr std::int64_t kExtrapolateMaxMs = 100;

}  // namespace

// One input of the take: its capture, the ring its callback fills, the converter the session
// thread drains it through, and what the capture thread counts.
struct RecordingSession::Leg {
    Leg(int index, RecordingSession::Input input, std::size_t ringFrames)
        : index(index),
          source(std::move(input.source)),
          deviceId(input.deviceId),
          deviceName(input.deviceName),
          format(input.format),
          rate(std::max(1, format.sampleRate())),
          ring(std::make_unique<FrameRing>(
              std::size_t(std::max(1, format.bytesPerFrame())),
              ringFrames > 0 ? ringFrames : std::size_t(kDefaultRingSeconds) * std::size_t(rate))),
          gaps(rate, std::int64_t(kGapThresholdMs) * rate / 1000,
               std::int64_t(kGapSettleMs) * kNsPerMs) {}

    const int index;
    std::unique_ptr<CaptureSource> source;
    const QString deviceId;
    const QString deviceName;
    const AudioFormat format;
    const int rate;
    const std::unique_ptr<FrameRing> ring;
    CaptureConverter converter;  // session thread only
    // The capture thread's gap count; read by the session thread once the capture stopped.
    GapMeter gaps;
    std::unique_ptr<CaptureFeed> feed;

    std::atomic<std::int64_t> firstDataNs{0};
    std::atomic<std::int64_t> lastDataNs{0};
    // Frames the capture callback has put into the ring, and those it had to throw away.
    std::atomic<std::int64_t> pushedFrames{0};
    std::atomic<std::int64_t> droppedFrames{0};
    // Audio that never arrived so far, as the capture thread's gap meter counts it.
    std::atomic<std::int64_t> lostFrames{0};
    std::int64_t consumed = 0;  // frames the session thread took from the ring
    // When the input vanished, a server that moves the stream to another source keeps the audio
    // coming: the encoder keeps only the frames captured while the input was last seen listed.
    // Stored before the fault is raised; the fault record's lock publishes it.
    std::atomic<std::int64_t> keepFrames{INT64_MAX};

    // Of two mixed inputs: this one stopped for good (its capture thread stores the reason and
    // time first), and the session thread has told so.
    std::atomic<bool> gone{false};
    QString goneReason;
    std::int64_t goneAtNs = 0;
    bool goneTold = false;
};

// The capture callback's side of the session, on the capture thread. It copies whole frames into
// the ring and measures peaks; it never locks, allocates, logs or touches the disk. A call that
// ends inside a frame leaves the rest of that frame for the next call.
class CaptureFeed {
public:
    // `measurePeaks`: this input alone is the take, and its level is the take's.
    CaptureFeed(RecordingSession* session, RecordingSession::Leg& leg, bool measurePeaks)
        : m_session(session),
          m_leg(leg),
          m_ring(*leg.ring),
          m_frameBytes(std::size_t(leg.format.bytesPerFrame())),
          m_channels(std::max(1, leg.format.channelCount())),
          m_bytesPerSample(std::max(1, leg.format.bytesPerSample())),
          m_framesPerUpdate(std::max(1, leg.format.sampleRate() / 20)),
          m_passFrames(RecordingSession::wakeFrames(leg.format.sampleRate(), *leg.ring)),
          m_rate(std::max(1, leg.format.sampleRate())),
          m_measurePeaks(measurePeaks) {}

    // `data` null: `len` bytes of silence.
    void feed(const char* data, std::size_t len) {
        const std::int64_t now = nowNs();
        countAgainstClock(len, now);
        if (data) {
            feedBytes(data, len);
        } else {
            for (std::size_t left = len; left > 0;) {
                const std::size_t n = std::min(left, kSilence.size());
                feedBytes(kSilence.data(), n);
                left -= n;
            }
        }
        // After the frames: whoever sees this time sees them in the ring too.
        if (m_leg.firstDataNs.load(std::memory_order_relaxed) == 0)
            m_leg.firstDataNs.store(now, std::memory_order_relaxed);
        m_leg.lastDataNs.store(now, std::memory_order_release);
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
        GapMeter& gaps = m_leg.gaps;
        if (!m_clockStarted) {
            // From the first audio on: how long the stream took to start is no loss.
            m_clockStarted = true;
            gaps.begin(now - frames * 1000000000 / m_rate);
        }
        gaps.delivered(frames, now);
        m_leg.lostFrames.store(gaps.lostFrames(), std::memory_order_relaxed);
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
            m_leg.pushedFrames.fetch_add(std::int64_t(stored), std::memory_order_relaxed);
            if (stored < count)
                m_leg.droppedFrames.fetch_add(std::int64_t(count - stored),
                                              std::memory_order_relaxed);
            if (m_ring.available() >= m_passFrames) m_session->blockWaiting();
        }
        if (m_measurePeaks) measure(frames, count, paused);
    }

    float sampleValue(const char* p) const {
        switch (m_leg.format.sampleFormat()) {
            case AudioFormat::Int16: {
                std::int16_t v;
                std::memcpy(&v, p, sizeof v);
                return std::abs(float(v)) / 32768.0f;
            }
            case AudioFormat::Int32: {
                std::int32_t v;
                std::memcpy(&v, p, sizeof v);
                return float(std::abs(double(v)) / 2147483648.0);
            }
            case AudioFormat::Float: {
                float v;
                std::memcpy(&v, p, sizeof v);
                return std::min(1.0f, std::abs(v));
            }
            case AudioFormat::UInt8:
                return std::abs(float(static_cast<unsigned char>(*p)) - 128.0f) / 128.0f;
            default:
                return 0.0f;
        }
    }

    void measure(const char* data, std::size_t frames, bool paused) {
        // In stretches that end where a level is due, so each stretch is one tight loop.
        for (std::size_t done = 0; done < frames;) {
            const std::size_t n =
                std::min(frames - done, std::size_t(m_framesPerUpdate - m_frames));
            measureStretch(data + done * m_frameBytes, n);
            done += n;
            m_frames += int(n);
            if (m_frames >= m_framesPerUpdate) {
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

    void measureStretch(const char* data, std::size_t frames) {
        if (m_leg.format.sampleFormat() == AudioFormat::Int16) {
            // The usual format, without a look at the format for every sample.
            const std::size_t second = m_channels > 1 ? sizeof(std::int16_t) : 0;
            int left = 0;
            int right = 0;
            for (std::size_t i = 0; i < frames; ++i) {
                const char* frame = data + i * m_frameBytes;
                std::int16_t l;
                std::int16_t r;
                std::memcpy(&l, frame, sizeof l);
                std::memcpy(&r, frame + second, sizeof r);
                left = std::max(left, std::abs(int(l)));
                right = std::max(right, std::abs(int(r)));
            }
            m_peak[0] = std::max(m_peak[0], float(left) / 32768.0f);
            m_peak[1] = std::max(m_peak[1], float(right) / 32768.0f);
            return;
        }
        for (std::size_t i = 0; i < frames; ++i) {
            const char* frame = data + i * m_frameBytes;
            const float left = sampleValue(frame);
            const float right = m_channels > 1 ? sampleValue(frame + m_bytesPerSample) : left;
            m_peak[0] = std::max(m_peak[0], left);
            m_peak[1] = std::max(m_peak[1], right);
        }
    }

    RecordingSession* m_session;
    RecordingSession::Leg& m_leg;
    FrameRing& m_ring;
    const std::size_t m_frameBytes;
    const int m_channels;
    const int m_bytesPerSample;
    const int m_framesPerUpdate;
    const std::size_t m_passFrames;
    const std::int64_t m_rate;
    const bool m_measurePeaks;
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
      m_path(params.path),
      m_fileFormat(params.fileFormat),
      m_deviceName(params.second.source && !params.mixName.isEmpty() ? params.mixName
                                                                     : params.deviceName),
      m_rescueFolder(params.rescueFolder),
      m_noDataTimeoutMs(params.noDataTimeoutMs),
      m_makeWriter(std::move(params.makeWriter)),
      m_publishPeak(std::move(params.publishPeak)),
      m_deviceListed(std::move(params.deviceListed)) {
    Input first{std::move(params.source), params.deviceId, params.deviceName, params.format};
    m_legs.push_back(std::make_unique<Leg>(0, std::move(first), params.ringFrames));
    if (params.second.source) {
        m_legs.push_back(std::make_unique<Leg>(1, std::move(params.second), params.ringFrames));
        m_mixer = std::make_unique<InputMixer>(CaptureConverter::kSampleRate);
        m_alignment = std::make_unique<MixAlignment>(CaptureConverter::kSampleRate);
    }
    connect(&m_newsWaiting, &ThreadWake::woken, this, &RecordingSession::tellNews);
}

// From the session thread: the owner's thread tells it by the signals.
void RecordingSession::postNews(int news) {
    m_news.fetch_or(news, std::memory_order_acq_rel);
    m_newsWaiting.post();
}

void RecordingSession::tellNews() {
    const int news = m_news.exchange(0, std::memory_order_acq_rel);
    if (news & kStartedNews) emit started();
    if (news & kSideLostNews) emit sideLost();
    if (news & kFinishedNews) emit finished();
}

std::unique_ptr<RecordingSession> RecordingSession::create(Params params, QString* error) {
    auto refuse = [&](const QString& reason) -> std::unique_ptr<RecordingSession> {
        qCWarning(lcRecording).noquote() << "Recording did not start:" << reason;
        if (error) *error = reason;
        return nullptr;
    };
    if (!params.makeWriter)
        return refuse(QCoreApplication::translate("RecordingSession", "No file to record into"));
    auto usable = [&](const std::unique_ptr<CaptureSource>& source, const AudioFormat& format,
                      const QString& name) {
        if (!source) {
            refuse(QCoreApplication::translate("RecordingSession",
                                               "Cannot record from \"%1\": no capture source")
                       .arg(name));
            return false;
        }
        if (!format.isValid() || format.bytesPerFrame() > kMaxFrameBytes) {
            refuse(QCoreApplication::translate("RecordingSession",
                                               "Cannot record from \"%1\": no usable audio format")
                       .arg(name));
            return false;
        }
        return true;
    };
    if (!usable(params.source, params.format, params.deviceName)) return nullptr;
    if (params.second.source &&
        !usable(params.second.source, params.second.format, params.second.deviceName))
        return nullptr;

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
    }
    for (const auto& leg : s->m_legs)
        qCDebug(lcRecording) << "Recording" << s->m_path << "from" << leg->deviceName << "as"
                             << leg->format.sampleRate() << "Hz" << leg->format.channelCount()
                             << "channels," << leg->ring->capacityFrames() << "frames of ring";
    return s;
}

void RecordingSession::start() {
    if (m_devicePoll) m_devicePoll->start();
    m_thread->launch();
}

RecordingSession::~RecordingSession() {
    requestFinish();
    if (m_thread) m_thread->end();
}

std::int64_t RecordingSession::recordedFrames() const {
    std::int64_t most = 0;
    for (const auto& leg : m_legs) {
        const std::int64_t pushed = leg->pushedFrames.load(std::memory_order_relaxed);
        most = std::max(most, pushed * CaptureConverter::kSampleRate / leg->rate);
    }
    return most;
}

std::int64_t RecordingSession::framesDropped() const {
    // Of two inputs, both rings fill when the encoder falls behind: the time lost is the larger
    // count, not their sum.
    std::int64_t most = 0;
    for (const auto& leg : m_legs)
        most = std::max(most, leg->droppedFrames.load(std::memory_order_relaxed));
    return most;
}

std::int64_t RecordingSession::framesLostNow() const {
    std::int64_t most = 0;
    for (const auto& leg : m_legs)
        most = std::max(most, leg->lostFrames.load(std::memory_order_relaxed));
    return most;
}

void RecordingSession::setPaused(bool paused) {
    m_paused.store(paused, std::memory_order_relaxed);
}

void RecordingSession::requestFinish() {
    if (m_devicePoll) m_devicePoll->stop();
    if (!m_stopRequested.exchange(true, std::memory_order_acq_rel))
        m_stopAtNs.store(nowNs(), std::memory_order_release);
    m_encoderBell.ring();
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
    m_encoderBell.ring();
}

// Dekker's pattern with the encoder's wait: the capture stores its frames and then looks whether
// the encoder sleeps; the encoder says it sleeps and then looks at the rings. One of the two sees
// the other, so a block is never left waiting for the next one to arrive.
void RecordingSession::blockWaiting() {
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (m_encoderAsleep.load(std::memory_order_relaxed) &&
        m_encoderAsleep.exchange(false, std::memory_order_relaxed))
        m_encoderBell.ring();
}

std::size_t RecordingSession::wakeFrames(int sampleRate, const FrameRing& ring) {
    return std::max<std::size_t>(1, std::min(passFrames(sampleRate), ring.capacityFrames() / 2));
}

bool RecordingSession::sleepUntilBlock(std::size_t wakeAt, int timeoutMs) {
    m_encoderAsleep.store(true, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    bool rung = true;
    bool ready = m_stopRequested.load(std::memory_order_acquire) || m_fault.code() != 0;
    for (const auto& leg : m_legs) ready = ready || leg->ring->available() >= wakeAt;
    if (!ready) rung = m_encoderBell.wait(timeoutMs);
    m_encoderAsleep.store(false, std::memory_order_relaxed);
    return rung;
}

void RecordingSession::checkDevice() {
    if (!m_deviceListed || m_over.load(std::memory_order_acquire) || m_fault.code() != 0) return;
    Leg& leg = *m_legs.front();
    if (m_deviceListed()) {
        // Everything delivered up to now came from this input.
        m_pushedWhenLastListed = leg.pushedFrames.load(std::memory_order_relaxed);
        return;
    }
    qCDebug(lcRecording) << "Input" << m_deviceName << "is no longer listed; keeping the first"
                         << m_pushedWhenLastListed << "frames";
    leg.keepFrames.store(m_pushedWhenLastListed, std::memory_order_relaxed);
    raiseFault(
        EngineErrorCode::DeviceLost,
        QCoreApplication::translate("RecordingSession", "The input device \"%1\" was removed")
            .arg(m_deviceName));
}

// On the leg's capture thread, once.
void RecordingSession::onLegFault(Leg& leg, const QString& why) {
    if (!mixing()) {
        raiseFault(
            EngineErrorCode::DeviceLost,
            QCoreApplication::translate("RecordingSession", "Recording from \"%1\" ended: %2")
                .arg(m_deviceName, why));
        return;
    }
    leg.goneReason = why;
    leg.goneAtNs = nowNs();
    leg.gone.store(true);
    // Each side marks itself before looking at the other: of two that go at once, at least one
    // sees both gone.
    if (std::all_of(m_legs.begin(), m_legs.end(), [](const auto& l) { return l->gone.load(); }))
        raiseFault(
            EngineErrorCode::DeviceLost,
            QCoreApplication::translate("RecordingSession", "Recording from \"%1\" ended: %2")
                .arg(m_deviceName, why));
}

// ---- session thread ----

void RecordingSession::run(OwnedThread& thread) {
    // Nobody waits for this thread's start: started() and finished() tell.
    thread.reportStart();
    QString error;
    bool existed = false;
    m_writer = m_makeWriter(m_path, m_fileFormat, &error, &existed);
    if (!m_writer) {
        if (error.isEmpty())
            error =
                QCoreApplication::translate("RecordingSession", "Cannot create \"%1\"").arg(m_path);
        qCWarning(lcRecording).noquote() << "Recording did not start:" << error;
        m_outcome = describe(false, error, existed);
        postNews(kFinishedNews);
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
    bool convertible = true;
    for (const auto& leg : m_legs) {
        // The second of two mixed inputs is the one resampled a little to follow the first.
        if (!leg->converter.setInputFormat(leg->format, &reason, leg->index == 1)) {
            error = QCoreApplication::translate("RecordingSession", "Cannot record from \"%1\": %2")
                        .arg(leg->deviceName, reason);
            convertible = false;
            break;
        }
    }
    if (convertible && !m_stopRequested.load(std::memory_order_acquire))
        capturing = startCapture(&error);
    if (!capturing) {
        // A start that failed, or a Stop before the capture ran: no file is left behind.
        m_syncThread->end();
        m_writer->finish();
        QFile::remove(m_path);
        if (!error.isEmpty())
            qCWarning(lcRecording).noquote() << "Recording did not start:" << error;
        m_over.store(true, std::memory_order_release);
        m_outcome = describe(false, error, false);
        postNews(kFinishedNews);
        return;
    }
    postNews(kStartedNews);

    encode();
    finishFile();
    postNews(kFinishedNews);
}

bool RecordingSession::startCapture(QString* error) {
    m_clockStartNs = nowNs();
    m_wallStart = QDateTime::currentDateTime();
    for (const auto& leg : m_legs) {
        Leg* l = leg.get();
        l->lastDataNs.store(m_clockStartNs, std::memory_order_relaxed);
        l->feed = std::make_unique<CaptureFeed>(this, *l, !mixing());
        CaptureFeed* feed = l->feed.get();
        l->source->setRoomCheck([feed](std::size_t bytes) { return feed->hasRoom(bytes); });
        QString reason;
        const bool ok = l->source->start(
            l->deviceId, l->format,
            [feed](const char* data, std::size_t bytes) { feed->feed(data, bytes); },
            [this, l](const QString& why) { onLegFault(*l, why); }, &reason);
        if (!ok) {
            // Both or nothing: a mix that cannot hear one of its inputs is not what was asked.
            stopCapture();
            *error =
                QCoreApplication::translate("RecordingSession", "Cannot record from \"%1\": %2")
                    .arg(l->deviceName, reason);
            return false;
        }
    }
    return true;
}

void RecordingSession::stopCapture() {
    for (const auto& leg : m_legs)
        if (leg->source) leg->source->stop();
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
    Leg& first = *m_legs.front();
    const std::size_t chunkFrames = passFrames(first.rate);
    const std::size_t wakeAt = wakeFrames(first.rate, *first.ring);
    std::size_t widest = 0;
    for (const auto& leg : m_legs) widest = std::max(widest, leg->ring->frameBytes());
    std::vector<char> chunk(widest * chunkFrames);
    std::int64_t lastFlushNs = nowNs();
    bool unflushed = false;
    std::int64_t lastPassNs = lastFlushNs;
    // Silence is measured from here: moved on when this thread itself was held up (the whole
    // program stopped), so the capture gets the chance to deliver what came meanwhile.
    std::int64_t silentSinceNs = lastFlushNs;
    std::int64_t droppedSeen = 0;
    std::int64_t lostSeen = 0;
    bool dropping = false;

    auto mostWaiting = [&] {
        std::size_t most = 0;
        for (const auto& leg : m_legs) most = std::max(most, leg->ring->available());
        return most;
    };
    auto writeFailed = [&] {
        raiseFault(EngineErrorCode::WriteFailed,
                   QCoreApplication::translate("RecordingSession", "Writing \"%1\" failed: %2")
                       .arg(m_path, writer.errorString()));
    };
    // Logged here rather than in the capture callback, which must never block.
    auto noteTrouble = [&] {
        const std::int64_t dropped = framesDropped();
        if (dropped != droppedSeen) {
            if (!dropping)
                qCWarning(lcRecording)
                    << "Recording to" << m_path << "fell behind: captured audio is being dropped";
            dropping = true;
            droppedSeen = dropped;
        } else if (dropping && mostWaiting() < first.ring->capacityFrames() / 2) {
            dropping = false;
            qCDebug(lcRecording) << "Recording caught up;" << dropped << "frames dropped so far";
        }
        // The estimate can also move back a little when late audio arrives in a burst: only
        // more loss is news.
        const std::int64_t lost = framesLostNow();
        if (lost > lostSeen) {
            qCWarning(lcRecording).noquote()
                << QStringLiteral(
                       "%1 s of audio never arrived for %2 (the program, the sound "
                       "server or the machine could not keep up for a while)")
                       .arg(double(lost - lostSeen) / first.rate, 0, 'f', 1)
                       .arg(m_path);
        }
        lostSeen = lost;
    };

    // Set when the last wait ended by its time rather than by a block: what has gathered by then
    // is handled even if it is less than a pass.
    bool timedOut = false;
    for (;;) {
        if (m_stopRequested.load(std::memory_order_acquire)) break;
        if (m_fault.code() != 0) {
            m_endedByItself = true;
            break;
        }
        if (mixing()) noticeLostSides();

        std::int64_t now = nowNs();
        if (now - lastPassNs > std::int64_t(1000) * kNsPerMs) silentSinceNs = now;
        lastPassNs = now;

        const std::size_t available = mostWaiting();
        if (available < wakeAt && !timedOut) {
            // Asleep until the capture has a pass's worth, or until something is due: the
            // check for an input that went quiet, the flush of what was written, and, in a
            // mix, the pass that fills a side that stalled with silence.
            std::int64_t wakeAt = std::numeric_limits<std::int64_t>::max();
            if (m_noDataTimeoutMs > 0) {
                const std::int64_t since =
                    std::max(silentSinceNs, first.lastDataNs.load(std::memory_order_relaxed));
                const std::int64_t quietUntil = since + std::int64_t(m_noDataTimeoutMs) * kNsPerMs;
                if (available == 0 && now > quietUntil) {
                    raiseFault(
                        EngineErrorCode::DeviceLost,
                        QCoreApplication::translate(
                            "RecordingSession", "The input device \"%1\" stopped delivering audio")
                            .arg(m_deviceName));
                    m_endedByItself = true;
                    break;
                }
                wakeAt = std::min(wakeAt, quietUntil + kNsPerMs);
            }
            if (unflushed)
                wakeAt = std::min(wakeAt, lastFlushNs + std::int64_t(kFlushIntervalMs) * kNsPerMs);
            if (mixing()) wakeAt = std::min(wakeAt, now + std::int64_t(kMixPassMs) * kNsPerMs);
            const int timeoutMs =
                wakeAt == std::numeric_limits<std::int64_t>::max()
                    ? -1
                    : int(std::clamp<std::int64_t>((wakeAt - now + kNsPerMs - 1) / kNsPerMs, 0,
                                                   std::numeric_limits<int>::max()));
            timedOut = !sleepUntilBlock(wakeAt, timeoutMs);
            now = nowNs();
            // A wait that ended much later than asked means this thread was held up (the whole
            // program stopped): that time is not the input's silence.
            if (timedOut && timeoutMs >= 0 && now - wakeAt > std::int64_t(1000) * kNsPerMs)
                silentSinceNs = now;
            lastPassNs = now;
            continue;
        }
        timedOut = false;
        // A mix passes even with nothing new: a side that stalled or went is filled with silence
        // while the other goes on.
        const bool ok = mixing()
                            ? mixPass(now, chunk, chunkFrames)
                            : available == 0 || encodeFrom(first, chunk, chunkFrames, available);
        if (!ok) {
            m_endedByItself = true;
            return;
        }
        unflushed = unflushed || available > 0 || mixing();
        noteTrouble();

        if (unflushed && nowNs() - lastFlushNs >= std::int64_t(kFlushIntervalMs) * kNsPerMs) {
            lastFlushNs = nowNs();
            unflushed = false;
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

bool RecordingSession::encodeFrom(Leg& leg, std::vector<char>& chunk, std::size_t chunkFrames,
                                  std::size_t available) {
    const std::int64_t keep = leg.keepFrames.load(std::memory_order_relaxed);
    if (m_fault.code() != 0) {
        // The limit was stored before the fault was raised, so it is current here.
        available = std::size_t(
            std::min<std::int64_t>(std::int64_t(available), keep - std::min(keep, leg.consumed)));
        if (available == 0) return true;
    }
    const std::int16_t* out = nullptr;
    std::int64_t frames = 0;
    if (!takeFrom(leg, chunk, std::min(available, chunkFrames), &out, &frames)) return false;
    return writeOut(out, frames);
}

// Pops up to `frames` frames from the leg's ring and converts them into the recording format.
bool RecordingSession::takeFrom(Leg& leg, std::vector<char>& chunk, std::size_t frames,
                                const std::int16_t** out, std::int64_t* outFrames) {
    const std::size_t n = leg.ring->pop(chunk.data(), frames);
    leg.consumed += std::int64_t(n);
    if (!leg.converter.convert(chunk.data(), std::int64_t(n), out, outFrames)) {
        raiseFault(
            EngineErrorCode::WriteFailed,
            QCoreApplication::translate("RecordingSession", "Converting the input audio failed"));
        return false;
    }
    return true;
}

bool RecordingSession::writeOut(const std::int16_t* frames, std::int64_t count) {
    if (count <= 0 || m_writer->write(frames, count)) return true;
    raiseFault(EngineErrorCode::WriteFailed,
               QCoreApplication::translate("RecordingSession", "Writing \"%1\" failed: %2")
                   .arg(m_path, m_writer->errorString()));
    return false;
}

// Moves everything the leg's ring holds through its converter into the mixer.
bool RecordingSession::pullInto(Leg& leg, std::vector<char>& chunk, std::size_t chunkFrames) {
    for (std::size_t available = leg.ring->available(); available > 0;
         available = leg.ring->available()) {
        const std::int16_t* out = nullptr;
        std::int64_t frames = 0;
        if (!takeFrom(leg, chunk, std::min(available, chunkFrames), &out, &frames)) return false;
        m_mixer->push(leg.index, out, frames);
    }
    return true;
}

bool RecordingSession::mixPass(std::int64_t now, std::vector<char>& chunk,
                               std::size_t chunkFrames) {
    for (const auto& leg : m_legs)
        if (!pullInto(*leg, chunk, chunkFrames)) return false;

    constexpr double kRate = CaptureConverter::kSampleRate;
    std::array<MixAlignment::Side, 2> sides;
    for (const auto& leg : m_legs) {
        MixAlignment::Side& side = sides[std::size_t(leg->index)];
        side.lastDataNs = leg->lastDataNs.load(std::memory_order_acquire);
        side.firstDataNs = leg->firstDataNs.load(std::memory_order_relaxed);
        side.started = side.firstDataNs != 0;
        side.lost = leg->gone.load();
        const std::int64_t sinceMs =
            side.started && !side.lost
                ? std::clamp<std::int64_t>((now - side.lastDataNs) / kNsPerMs, 0, kExtrapolateMaxMs)
                : 0;
        side.fill = double(m_mixer->queued(leg->index)) +
                    double(leg->ring->available()) * kRate / leg->rate +
                    double(sinceMs) * kRate / 1000.0;
    }
    const MixAlignment::Steps steps = m_alignment->update(now, sides);
    for (int side = 0; side < 2; ++side) {
        if (steps.padBefore[std::size_t(side)] > 0) {
            qCDebug(lcRecording) << "Mix: side" << side << "began"
                                 << steps.padBefore[std::size_t(side)] << "frames later";
            m_mixer->padBefore(side, steps.padBefore[std::size_t(side)]);
        }
        if (steps.pad[std::size_t(side)] > 0) {
            qCDebug(lcRecording) << "Mix: side" << side << "gets" << steps.pad[std::size_t(side)]
                                 << "frames of silence";
            m_mixer->pad(side, steps.pad[std::size_t(side)]);
        }
        if (steps.drop[std::size_t(side)] > 0) {
            qCDebug(lcRecording) << "Mix: side" << side << "came late by"
                                 << steps.drop[std::size_t(side)] << "frames; dropped";
            m_mixer->drop(side, steps.drop[std::size_t(side)]);
        }
    }
    m_legs[1]->converter.setCompensation(m_alignment->compensation());
    if (now - m_lastAlignmentLogNs >= std::int64_t(5000) * kNsPerMs) {
        m_lastAlignmentLogNs = now;
        qCDebug(lcRecording).nospace()
            << "Mix: sides " << m_alignment->error() * 1000.0 / kRate << " ms apart, second side "
            << m_alignment->compensation() * 100.0 << " % faster";
    }
    if (!steps.mixing) return true;
    const std::int16_t* mixed = nullptr;
    const std::int64_t count = m_mixer->mix(&mixed);
    if (count == 0 && m_paused.load(std::memory_order_relaxed) && m_publishPeak) {
        // Nothing is recorded while paused, so the meters fall to zero.
        m_publishPeak(0, 0.0f);
        m_publishPeak(1, 0.0f);
    }
    return writeMixed(mixed, count);
}

bool RecordingSession::writeMixed(const std::int16_t* frames, std::int64_t count) {
    if (count <= 0) return true;
    // The meter and the silence warning follow what goes into the file: the mix.
    const int framesPerUpdate = CaptureConverter::kSampleRate / 20;
    for (std::int64_t f = 0; f < count; ++f) {
        m_mixPeak[0] = std::max(m_mixPeak[0], std::abs(float(frames[2 * f])) / 32768.0f);
        m_mixPeak[1] = std::max(m_mixPeak[1], std::abs(float(frames[2 * f + 1])) / 32768.0f);
        if (++m_mixPeakFrames >= framesPerUpdate) {
            if (m_publishPeak) {
                m_publishPeak(0, m_mixPeak[0]);
                m_publishPeak(1, m_mixPeak[1]);
            }
            m_mixPeak[0] = m_mixPeak[1] = 0.0f;
            m_mixPeakFrames = 0;
        }
    }
    return writeOut(frames, count);
}

void RecordingSession::noticeLostSides() {
    for (const auto& leg : m_legs) {
        if (leg->goneTold || !leg->gone.load()) continue;
        leg->goneTold = true;
        qCWarning(lcRecording).noquote()
            << QStringLiteral(
                   "Recording from \"%1\" ended (%2); the take goes on with the other "
                   "input")
                   .arg(leg->deviceName, leg->goneReason);
        {
            std::lock_guard lock(m_lostLock);
            m_lost.push_back(LostSide{leg->index, leg->goneReason});
        }
        postNews(kSideLostNews);
    }
}

std::vector<RecordingSession::LostSide> RecordingSession::takeLostSides() {
    std::lock_guard lock(m_lostLock);
    return std::exchange(m_lost, {});
}

void RecordingSession::finishFile() {
    m_over.store(true, std::memory_order_release);
    // Capture first: once it has stopped, everything it delivered is in the ring, and the gap
    // count is final.
    stopCapture();
    const std::int64_t stopAt = m_stopRequested.load(std::memory_order_acquire)
                                    ? m_stopAtNs.load(std::memory_order_acquire)
                                    : nowNs();
    for (const auto& leg : m_legs) {
        // A side that went while the other went on is not missing audio from then on: its
        // silence is the mix's, told on its own.
        const std::int64_t endAt = leg->gone.load() ? leg->goneAtNs : stopAt;
        leg->gaps.end(std::max(endAt, m_clockStartNs));
    }

    // Everything captured goes into the file, unless writing has failed.
    const bool writable = m_fault.code() != int(EngineErrorCode::WriteFailed);
    Leg& first = *m_legs.front();
    const std::size_t chunkFrames = passFrames(first.rate);
    std::size_t widest = 0;
    for (const auto& leg : m_legs) widest = std::max(widest, leg->ring->frameBytes());
    std::vector<char> chunk(widest * chunkFrames);
    if (writable && mixing()) {
        bool ok = true;
        for (const auto& leg : m_legs) {
            ok = ok && pullInto(*leg, chunk, chunkFrames);
            const std::int16_t* out = nullptr;
            std::int64_t frames = 0;
            if (ok && leg->converter.drain(&out, &frames)) m_mixer->push(leg->index, out, frames);
        }
        const std::int16_t* mixed = nullptr;
        if (ok) writeMixed(mixed, m_mixer->mixAll(&mixed));
    } else if (writable) {
        for (std::size_t available = first.ring->available(); available > 0;
             available = first.ring->available()) {
            const std::int64_t before = first.consumed;
            if (!encodeFrom(first, chunk, chunkFrames, available)) break;
            if (first.consumed == before) break;  // the rest is past a lost input's end
        }
        if (m_fault.code() != int(EngineErrorCode::WriteFailed)) {
            const std::int16_t* out = nullptr;
            std::int64_t frames = 0;
            if (first.converter.drain(&out, &frames)) writeOut(out, frames);
        }
    }
    if (m_syncThread) m_syncThread->end();
    // Finish whatever happened: after a failure the file keeps as much as could be written.
    if (!m_writer->finish()) {
        m_finishError =
            QCoreApplication::translate("RecordingSession", "Finishing \"%1\" failed: %2")
                .arg(m_path, m_writer->errorString());
        qCWarning(lcRecording).noquote() << m_finishError;
    }
    const std::int64_t dropped = framesDropped();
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
    const int rate = m_legs.front()->rate;
    out.path = m_writer->finalPath();
    out.rescued = m_writer->rescued();
    out.framesWritten = m_writer->framesWritten();
    out.framesDropped = framesDropped();
    // Of two inputs, the one that missed the most tells: a stall of the whole program misses the
    // same time on both.
    const Leg* most = m_legs.front().get();
    for (const auto& leg : m_legs)
        if (leg->gaps.lostFrames() > most->gaps.lostFrames()) most = leg.get();
    out.framesLost = most->gaps.lostFrames();
    for (int i = 0; i < std::min(most->gaps.gapCount(), GapMeter::kMaxGaps); ++i) {
        const GapMeter::Gap& g = most->gaps.gap(i);
        out.lost.append({m_wallStart.addMSecs((g.atNs - m_clockStartNs) / kNsPerMs), g.frames});
    }
    const auto goneSides = std::count_if(m_legs.begin(), m_legs.end(),
                                         [](const auto& leg) { return leg->gone.load(); });
    if (mixing() && goneSides == 1) {
        for (const auto& leg : m_legs) {
            if (!leg->gone.load()) continue;
            out.sideLost = leg->index;
            out.sideLostAt = m_wallStart.addMSecs((leg->goneAtNs - m_clockStartNs) / kNsPerMs);
            out.sideLostReason = leg->goneReason;
        }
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
        why << QCoreApplication::translate(
                   "RecordingSession",
                   "%1 s of captured audio were dropped because the recording fell behind")
                   .arg(double(out.framesDropped) / rate, 0, 'f', 1);
    if (out.framesLost > 0)
        why << QCoreApplication::translate("RecordingSession",
                                           "%1 s of audio never arrived from the input")
                   .arg(double(out.framesLost) / rate, 0, 'f', 1);
    out.error = why.join(QStringLiteral("; "));
    if (out.rescued) qCWarning(lcRecording) << "Recording was rescued to" << out.path;
    qCDebug(lcRecording) << "Recording" << out.path << "finished:" << out.framesWritten
                         << "frames written," << out.framesDropped << "dropped," << out.framesLost
                         << "never arrived";
    return out;
}
