#pragma once

#include "AudioEngine.h"
#include "AudioFormat.h"
#include "CaptureSource.h"
#include "FaultRecord.h"
#include "ThreadWake.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class AudioFileWriter;
class CaptureFeed;
class FrameRing;
class InputMixer;
class MixAlignment;
class OwnedThread;
class QTimer;

// One recording, from the moment it is asked for until its file is finished.
//
// Everything that may wait runs on the session's own thread, never on the owner's: creating the
// file, starting the capture (the sound server may be slow to answer), encoding, and at the end
// stopping the capture, draining what is left, writing the trailer, the last sync and, when the
// folder vanished, copying the file elsewhere. The owner asks for the end with requestFinish()
// and learns the outcome from finished().
//
// Four threads share it. The capture thread belongs to the capture source; its callback only
// copies whole frames into the ring, measures the peaks and counts frames against the clock: it
// never locks, allocates, logs or touches the disk. The session thread drains the ring through
// the converter into the file writer, handing the file to the system twice a second. A sync
// thread asks the system to put the file on the storage device, so a slow disk (a USB stick, a
// network home) never holds up encoding: a sync still running is not waited for. The owner's
// thread starts and ends the session and, for a source that cannot tell when its input vanished,
// watches that the input is still listed.
//
// Two inputs can be recorded at once and mixed (the microphone and what the speakers play): each
// has its own capture thread, ring and converter, and the session thread mixes them, keeping the
// two on one time line (MixAlignment) however their clocks differ.
//
// Whatever goes wrong (the input vanishes, a write fails) lands in one fault record; the session
// then finishes the file with what was captured and says so in the outcome.
class RecordingSession : public QObject {
    Q_OBJECT

public:
    using WriterFactory = std::function<std::unique_ptr<AudioFileWriter>(
        const QString& path, libZPlay::TStreamFormat format, QString* error, bool* fileExisted)>;

    // One input of a take.
    struct Input {
        // Captures from the input; started and stopped on the session thread.
        std::unique_ptr<CaptureSource> source;
        QString deviceId;
        QString deviceName;  // shown in errors
        // What the input is asked for: the recording format, or the input's own, which the
        // converter brings into the recording format.
        AudioFormat format;
    };

    struct Params {
        quint64 id = 0;
        // Captures from the input; started and stopped on the session thread.
        std::unique_ptr<CaptureSource> source;
        QString deviceId;
        QString deviceName;  // shown in errors
        // What the input is asked for: the recording format, or the input's own, which the
        // converter brings into the recording format.
        AudioFormat format;
        // A second input recorded at the same time and mixed with the first (what the speakers
        // play beside the microphone), when its source is set. Losing one of the two does not
        // end the take: the other goes on and sideLost() tells; losing both does.
        Input second;
        // What the two mixed inputs are called together, in the error that ends the take.
        QString mixName;
        // Whether the input is still listed. Given only when the source cannot tell by itself that
        // its input vanished; the session then asks every kDevicePollMs.
        std::function<bool()> deviceListed;
        // A source that cannot tell that its input stopped for good: silence this long ends the
        // take as a lost device. 0 for sources that report their losses themselves.
        int noDataTimeoutMs = 0;
        QString path;
        libZPlay::TStreamFormat fileFormat = libZPlay::sfWav;
        // Makes the file, on the session thread.
        WriterFactory makeWriter;
        QString rescueFolder;
        // Ring size in device frames; 0 takes kDefaultRingSeconds of the device's format.
        std::size_t ringFrames = 0;
        // Called about twenty times a second with the level of what is recorded (the mix, when
        // two inputs are mixed); must not block.
        std::function<void(int channel, float value)> publishPeak;
    };

    // Room for this much audio between capture and encoder: the encoder may stall that long
    // before the capture callback has to drop audio.
    static constexpr int kDefaultRingSeconds = 12;
    // The encoder sleeps until the capture has this much for it (100 ms), so it wakes about ten
    // times a second, not for every piece captured.
    static constexpr std::size_t passFrames(int sampleRate) {
        return std::size_t(std::max(441, sampleRate / 10));
    }
    // A mix passes on a clock of its own, whatever the inputs deliver: the two sides are lined
    // up by the time their audio came, and a side that stalled is filled with silence while the
    // other goes on.
    static constexpr int kMixPassMs = 50;
    // How often the file is handed to the system (and a sync to the storage device asked for).
    static constexpr int kFlushIntervalMs = 500;
    // How often a running recording checks that its input is still listed (see deviceListed).
    static constexpr int kDevicePollMs = 100;
    // Missing audio shorter than this is the path's jitter, not a gap.
    static constexpr int kGapThresholdMs = 500;
    // After a stall the backlog may come in bursts: a gap is measured once this has passed.
    static constexpr int kGapSettleMs = 1000;

    // Prepares a session; null with *error only when the parameters cannot make a recording at
    // all. Nothing runs until start(), so the owner can connect to started() and finished()
    // first: a capture that starts at once, or a file that cannot be made, must not announce
    // itself to nobody.
    static std::unique_ptr<RecordingSession> create(Params params, QString* error);
    // Starts the session thread, which makes the file and starts the capture. Once only.
    void start();
    // Ends the session and waits for its threads: normally they have already ended (after
    // finished()), otherwise this is the one place that waits.
    ~RecordingSession() override;

    quint64 id() const { return m_id; }
    QString deviceName() const { return m_deviceName; }
    bool mixing() const { return m_legs.size() > 1; }

    // While paused the captured frames are dropped before the ring: the file has no gap.
    void setPaused(bool paused);
    bool paused() const { return m_paused.load(std::memory_order_relaxed); }

    // Asks the session to stop capturing and finish its file. Returns at once; finished() follows.
    void requestFinish();
    bool finishRequested() const { return m_stopRequested.load(std::memory_order_acquire); }

    // After finished(): what became of the recording. Joins the session thread first (it has
    // ended by then), which is what hands its results over.
    RecordingOutcome takeOutcome();

    FaultRecord::Fault fault() const { return m_fault.get(); }
    // Frames put into the ring so far: the take's length (paused time not counted). Of two
    // inputs, the one that has delivered more.
    std::int64_t recordedFrames() const;
    // Frames thrown away so far because the ring was full (of two inputs, the one that lost
    // more).
    std::int64_t framesDropped() const;

    // Looks whether the input is still listed; a vanished input ends the recording. Runs on its
    // own timer too, since not every backend tells when the list changes. Does nothing for a
    // source that reports the loss itself.
    void checkDevice();

    // Of two mixed inputs, one that stopped delivering for good while the take goes on with the
    // other: `side` 0 is the first, 1 the second.
    struct LostSide {
        int side = 0;
        QString reason;
    };
    // After sideLost(): the sides lost since the last call, each told once.
    std::vector<LostSide> takeLostSides();

    // The signals come on the owner's thread, woken from the session thread through a ThreadWake,
    // and carry nothing: what they tell waits behind the session's own locks, which the thread
    // checker sees. Connect to them queued when the slot may destroy the session.
signals:
    // The capture runs and the file is made.
    void started();
    // The recording is over and takeOutcome() is final.
    void finished();
    // A side of a mixed take is lost for good; takeLostSides() tells which.
    void sideLost();

private:
    friend class CaptureFeed;
    struct Leg;

    explicit RecordingSession(Params& params);
    void run(OwnedThread& thread);
    bool startCapture(QString* error);
    void stopCapture();
    // Capture threads: a pass's worth is in a ring.
    void blockWaiting();
    // How much audio in a ring wakes the encoder: a pass's worth, or half the ring where that is
    // less, so that a small ring is emptied before it overflows.
    static std::size_t wakeFrames(int sampleRate, const FrameRing& ring);
    // Session thread: true when woken by `wakeAt` frames in a ring, a stop or a fault, false
    // after `timeoutMs`.
    bool sleepUntilBlock(std::size_t wakeAt, int timeoutMs);
    void encode();
    bool encodeFrom(Leg& leg, std::vector<char>& chunk, std::size_t chunkFrames,
                    std::size_t available);
    bool mixPass(std::int64_t nowNs, std::vector<char>& chunk, std::size_t chunkFrames);
    bool pullInto(Leg& leg, std::vector<char>& chunk, std::size_t chunkFrames);
    bool takeFrom(Leg& leg, std::vector<char>& chunk, std::size_t frames, const std::int16_t** out,
                  std::int64_t* outFrames);
    bool writeOut(const std::int16_t* frames, std::int64_t count);
    bool writeMixed(const std::int16_t* frames, std::int64_t count);
    void noticeLostSides();
    void onLegFault(Leg& leg, const QString& why);
    void finishFile();
    void syncMain();
    void requestSync();
    void raiseFault(EngineErrorCode code, const QString& text);
    enum News { kStartedNews = 1, kSideLostNews = 2, kFinishedNews = 4 };
    void postNews(int news);
    void tellNews();
    std::int64_t framesLostNow() const;
    RecordingOutcome describe(bool started, const QString& startError, bool fileExisted);

    const quint64 m_id;
    const QString m_path;
    const libZPlay::TStreamFormat m_fileFormat;
    const QString m_deviceName;
    const QString m_rescueFolder;
    const int m_noDataTimeoutMs;
    WriterFactory m_makeWriter;
    std::unique_ptr<AudioFileWriter> m_writer;  // the session thread's, and the sync thread's
    // One per input: the first is the only one, or the first of two that are mixed.
    std::vector<std::unique_ptr<Leg>> m_legs;
    std::unique_ptr<InputMixer> m_mixer;        // session thread; with two inputs only
    std::unique_ptr<MixAlignment> m_alignment;  // session thread; with two inputs only
    std::function<void(int, float)> m_publishPeak;
    std::function<bool()> m_deviceListed;
    FaultRecord m_fault;

    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_stopRequested{false};
    // The encoder's sleep: rung by the capture when a block is waiting, and by a stop or fault.
    Doorbell m_encoderBell;
    std::atomic<bool> m_encoderAsleep{false};
    ThreadWake m_newsWaiting;
    std::atomic<int> m_news{0};  // News bits posted and not yet told
    std::atomic<std::int64_t> m_stopAtNs{0};
    std::atomic<bool> m_over{false};          // the session thread is finishing or done
    std::int64_t m_pushedWhenLastListed = 0;  // owner's thread only

    std::int64_t m_clockStartNs = 0;  // session thread, before capture starts
    QDateTime m_wallStart;            // the same moment on the wall clock

    // The level of the mix, measured by the session thread.
    float m_mixPeak[2] = {0.0f, 0.0f};
    int m_mixPeakFrames = 0;
    std::int64_t m_lastAlignmentLogNs = 0;

    // The sync thread waits for a request and syncs; a request while it syncs is not queued.
    std::mutex m_syncMutex;
    std::condition_variable m_syncWake;
    bool m_syncWanted = false;  // under m_syncMutex
    bool m_syncEnding = false;  // under m_syncMutex

    QString m_finishError;         // session thread
    bool m_endedByItself = false;  // session thread: a fault ended it, not a Stop
    RecordingOutcome m_outcome;    // written by the session thread before finished()
    std::mutex m_lostLock;
    std::vector<LostSide> m_lost;  // under m_lostLock: told, not yet taken
    std::unique_ptr<OwnedThread> m_thread;
    std::unique_ptr<OwnedThread> m_syncThread;  // the session thread's own
    QTimer* m_devicePoll = nullptr;
};
